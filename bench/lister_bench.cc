// The execute-file reader and the listing loop, in-process.
//
// read_execute_file reads one typical inbound news job and prints its row
// (munged name, lookup of the data file, size, command); rows go to
// /dev/null through a 512-byte buffer, as vesk's standard output does when
// it is not a terminal.  The spool directory holds that job alone or a
// spool of 20,000 jobs around it, to show that the lookup does not grow
// with the directory.  BM_ListSpool times the whole inbound listing loop
// over a spool, directory reading included, without the process start.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_data.h"
#include "host/dos_dir.h"
#include "vesk/lister.h"

namespace {

constexpr std::size_t STDOUT_BLOCK_SIZE = 512;
constexpr std::size_t TYPICAL_JOB = 1;  // 0N0001.X, whose data file is there

// Points stdout at /dev/null for the life of the object.
struct rows_to_null {
  std::FILE* saved = stdout;
  std::FILE* null = std::fopen("/dev/null", "w");
  rows_to_null() {
    if (null != nullptr) {
      (void)std::setvbuf(null, nullptr, _IOFBF, STDOUT_BLOCK_SIZE);
      stdout = null;  // glibc's stdout is an ordinary variable
    }
  }
  rows_to_null(const rows_to_null&) = delete;
  rows_to_null& operator=(const rows_to_null&) = delete;
  ~rows_to_null() {
    if (null != nullptr) {
      stdout = saved;
      (void)std::fclose(null);
    }
  }
};

void set_site_names() {
  set_listing(BENCH_FEED, BENCH_SITE, true);
}

// Enters the spool of jobs jobs (at least the typical one), made on first
// use and kept until the program ends: a benchmark runs several times.
bool enter_spool(std::size_t jobs) {
  static std::map<std::size_t, std::unique_ptr<bench_temp_dir>> spools;
  std::unique_ptr<bench_temp_dir>& dir = spools[jobs];
  if (dir == nullptr) {
    dir = std::make_unique<bench_temp_dir>();
    if (dir->path.empty() || !write_bench_spool(dir->path, jobs)) {
      dir.reset();
      return false;
    }
  }
  if (chdir(dir->path.c_str()) != 0)
    return false;
  dos_dir_forget();
  return true;
}

void leave_spool() {
  (void)chdir("/");
  dos_dir_forget();
}

void BM_ReadExecuteFile(benchmark::State& state) {
  const auto jobs = static_cast<std::size_t>(state.range(0));
  if (!enter_spool(jobs)) {
    state.SkipWithError("cannot make the spool");
    return;
  }
  set_site_names();
  const std::string name = bench_execute_name(TYPICAL_JOB);
  {
    rows_to_null rows;
    read_execute_file(name.c_str());  // reads the directory once, untimed
    for (auto _ : state)
      read_execute_file(name.c_str());
    (void)std::fflush(stdout);
  }
  state.SetItemsProcessed(state.iterations());
  leave_spool();
}
BENCHMARK(BM_ReadExecuteFile)->Arg(2)->Arg(20'000)->Unit(benchmark::kMicrosecond);

// The listing loop of vesk in, as its main runs it, over the whole spool.
void BM_ListSpool(benchmark::State& state) {
  const auto jobs = static_cast<std::size_t>(state.range(0));
  if (!enter_spool(jobs)) {
    state.SkipWithError("cannot make the spool");
    return;
  }
  set_site_names();
  {
    rows_to_null rows;
    for (auto _ : state) {
      dos_dir_forget();  // every run of vesk reads the directory afresh
      dos_find_record scan;
      for (bool more = dos_find_first("*.X", &scan, dos_find_detail::name_only); more;
           more = dos_find_next(&scan))
        read_execute_file(scan.name);
    }
    (void)std::fflush(stdout);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(jobs));
  leave_spool();
}
BENCHMARK(BM_ListSpool)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
