// make_bench_data - write the files that bench/run.sh times the tools on.
//
// usage: make_bench_data index FILE WORDS ADDRESSES
//        make_bench_data spool DIR JOBS
//
// "index" writes a nodelist index of WORDS words to FILE and prints
// ADDRESSES addresses of its last zone, one a line, that it does not list,
// so that nodechk reads the whole file for each.  "spool" fills the
// existing directory DIR with JOBS inbound jobs: execute files 0N0000.X and
// on, and their data files under the DOS names the munger gives them with
// remotename feedsite, one in ten left out.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_data.h"

namespace {

constexpr char USAGE[] =
    "usage: make_bench_data index FILE WORDS ADDRESSES\n"
    "       make_bench_data spool DIR JOBS\n";

bool parse_count(const char* text, std::size_t* out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0')
    return false;
  *out = static_cast<std::size_t>(value);
  return true;
}

int write_index(const char* file, std::size_t words, std::size_t addresses) {
  bench_index index;
  make_bench_index(words, &index);
  if (!write_bench_file(file, bench_index_bytes(index))) {
    std::fprintf(stderr, "make_bench_data: %s: %s\n", file, std::strerror(errno));
    return 1;
  }
  for (std::size_t i = 0; i < addresses; ++i) {
    const bench_node n = bench_absent_node(index, i, addresses);
    std::printf("%u:%u/%u\n", unsigned{n.zone}, unsigned{n.net}, unsigned{n.node});
  }
  return 0;
}

int write_spool(const char* dir, std::size_t jobs) {
  if (!write_bench_spool(dir, jobs)) {
    std::fprintf(stderr, "make_bench_data: %s: %s\n", dir, std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t a = 0;
  std::size_t b = 0;
  if (argc == 5 && std::strcmp(argv[1], "index") == 0 && parse_count(argv[3], &a) &&
      parse_count(argv[4], &b))
    return write_index(argv[2], a, b);
  if (argc == 4 && std::strcmp(argv[1], "spool") == 0 && parse_count(argv[3], &a))
    return write_spool(argv[2], a);
  std::fputs(USAGE, stderr);
  return 2;
}
