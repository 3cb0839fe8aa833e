// The nodelist index scan, in words per second.
//
// The index is the one the whole-program run uses: 4 million words in six
// zones, and every lookup asks for a node of the last zone that no net
// lists, so each scan reads the whole index.  The scan is timed on the
// words in memory with each kernel (the scan alone; the whole index does
// not fit the CPU's caches), on a file read in NLX_BLOCK_SIZE blocks
// through the host layer (as nodechk reads it), and as the whole lookup by
// name (open, scan, close) that nodechk makes per address.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "bench/bench_data.h"
#include "nodechk/lookup.h"

namespace {

constexpr std::size_t ADDRESSES = 100;

struct index_fixture {
  bench_index index;
  std::string bytes;
  bench_temp_dir dir;
  std::string path;
  bool ready = false;
};

void make_fixture(index_fixture* f) {
  make_bench_index(BENCH_INDEX_WORDS, &f->index);
  f->bytes = bench_index_bytes(f->index);
  f->path = f->dir.path + "/" + NODELIST_NAME;
  f->ready = !f->dir.path.empty() && write_bench_file(f->path, f->bytes);
}

// Made once, on first use, and removed at exit.
const index_fixture& fixture() {
  static index_fixture f;
  static const bool made = (make_fixture(&f), true);
  (void)made;
  return f;
}

// Scans the open nodelist_file once per iteration, asking for the
// addresses in turn.
void scan_open_stream(benchmark::State& state, const index_fixture& f) {
  std::size_t i = 0;
  for (auto _ : state) {
    const bench_node n = bench_absent_node(f.index, i, ADDRESSES);
    int listed = scan_nodelist_index(n.zone, n.net, n.node);
    benchmark::DoNotOptimize(listed);
    if (listed != 0) {
      state.SkipWithError("an address meant to be absent was found");
      break;
    }
    i = (i + 1) % ADDRESSES;
  }
  const auto words = static_cast<std::int64_t>(f.index.words.size());
  state.SetItemsProcessed(state.iterations() * words);
  state.SetBytesProcessed(state.iterations() * words * 2);
}

// The scan alone over the index's words in memory, with the kernel given
// by the argument (0 scalar, 1 SSE2, 2 AVX2).
void BM_ScanWords(benchmark::State& state) {
  const index_fixture& f = fixture();
  const auto kernel = static_cast<nlx_kernel>(state.range(0));
  if (!nlx_kernel_available(kernel)) {
    state.SkipWithError("this CPU does not run the kernel");
    return;
  }
  state.SetLabel(state.range(0) == 0 ? "scalar" : state.range(0) == 1 ? "sse2" : "avx2");
  std::size_t i = 0;
  for (auto _ : state) {
    const bench_node n = bench_absent_node(f.index, i, ADDRESSES);
    nlx_scan_state s;
    nlx_verdict v = nlx_scan_words_with(kernel, &s, f.index.words.data(), f.index.words.size(),
                                        {n.zone, n.net, n.node});
    benchmark::DoNotOptimize(v);
    i = (i + 1) % ADDRESSES;
  }
  const auto words = static_cast<std::int64_t>(f.index.words.size());
  state.SetItemsProcessed(state.iterations() * words);
  state.SetBytesProcessed(state.iterations() * words * 2);
}
BENCHMARK(BM_ScanWords)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_ScanIndexFile(benchmark::State& state) {
  const index_fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("cannot write the index");
    return;
  }
  if (!open_dos_binary(f.path.c_str(), &nodelist_file)) {
    state.SkipWithError("cannot open the index");
    return;
  }
  scan_open_stream(state, f);
  close_dos_binary(&nodelist_file);
}
BENCHMARK(BM_ScanIndexFile)->Unit(benchmark::kMillisecond);

// The lookup as nodechk makes it for one address: open by name in the
// current directory, scan, close.
void BM_HasNode(benchmark::State& state) {
  const index_fixture& f = fixture();
  if (!f.ready || chdir(f.dir.path.c_str()) != 0) {
    state.SkipWithError("cannot enter the index directory");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const bench_node n = bench_absent_node(f.index, i, ADDRESSES);
    int listed = nodelist_has_node(n.zone, n.net, n.node);
    benchmark::DoNotOptimize(listed);
    i = (i + 1) % ADDRESSES;
  }
  const auto words = static_cast<std::int64_t>(f.index.words.size());
  state.SetItemsProcessed(state.iterations() * words);
  state.SetBytesProcessed(state.iterations() * words * 2);
  if (chdir("/") != 0)
    state.SkipWithError("cannot leave the index directory");
}
BENCHMARK(BM_HasNode)->Unit(benchmark::kMillisecond);

}  // namespace
