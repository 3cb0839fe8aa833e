// The spool name munger, in nanoseconds per name.
//
// One name per iteration, so the time column is the time per name.  The
// mix is mostly what a news and mail feed spools (names made for the feed,
// upper-case sequence numbers), with the rarer shapes among them: our own
// names, lower-case tails, a match at eight characters and at one, and a
// name without an accepted prefix.  A name that matches neither site is
// left out: it writes a warning, and a spool does not hold such names.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "bench/bench_data.h"
#include "vesk/munger.h"

namespace {

constexpr std::array<const char*, 16> NAME_MIX = {
    "D.feedsitN0001",   "D.feedsitN0002", "X.feedsitN0003", "D.feedsitA1b2",
    "D.feedsitR4711",   "D.feedsitO0815", "X.feedsitP0042", "D.feedsitQ1234",
    "X.oursiteC0042",   "C.oursitN1a2B",  "D.oursitEbcdef", "D.feedsiteA1b2",
    "X.feedsitAbcdefg", "D.fxxxxxxA1234", "D.other0A0001",  "Q.oursitA0001",
};

void BM_MungerMix(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const char* dos_name = TAMBRE_MUNGER(NAME_MIX[i], BENCH_FEED, BENCH_SITE);
    benchmark::DoNotOptimize(dos_name);
    i = (i + 1) % NAME_MIX.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MungerMix);

// Each name of the mix alone, to see which shapes cost more.
void BM_MungerName(benchmark::State& state) {
  const char* name = NAME_MIX[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(name);
  for (auto _ : state) {
    const char* dos_name = TAMBRE_MUNGER(name, BENCH_FEED, BENCH_SITE);
    benchmark::DoNotOptimize(dos_name);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MungerName)->DenseRange(0, static_cast<int>(NAME_MIX.size()) - 1);

}  // namespace
