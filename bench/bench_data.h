// The data sets the benchmarks run on: a nodelist index and a UUCP spool.
//
// Both the in-process benchmarks and make_bench_data (which writes the
// files for the whole-program runs) make them here, so both measure the
// same bytes.  Everything is made from a fixed seed: two runs see the same
// index and the same spool.
#ifndef BENCH_BENCH_DATA_H
#define BENCH_BENCH_DATA_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The index of the whole-program runs: 4 million words, 8 MB.
constexpr std::size_t BENCH_INDEX_WORDS = 4'000'000;
// Zones 1 to 6, as in the real nodelist; lookups ask for the last one, so
// that the scan cannot stop early at a higher zone marker.
constexpr std::uint16_t BENCH_INDEX_ZONES = 6;
// Larger than any node number the index lists: a lookup for it misses and
// reads the whole file.
constexpr std::uint16_t BENCH_ABSENT_NODE = 9999;

constexpr char BENCH_FEED[] = "feedsite";
constexpr char BENCH_SITE[] = "oursite";

struct bench_index {
  std::vector<std::uint16_t> words;
  std::vector<std::uint16_t> last_zone_nets;  // the nets of the last zone, in file order
};

// Fills index with words entries laid out like a compiled nodelist: per
// zone a zone marker, the zone's own net, then nets of mostly a few dozen
// nodes and now and then a few hundred, node numbers rising with gaps.
void make_bench_index(std::size_t words, bench_index* index);

// The index as the file stores it: little-endian words.
std::string bench_index_bytes(const bench_index& index);

struct bench_node {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
};

// The i-th of count addresses in the last zone, each in a listed net
// (spread over the zone) but with a node that no net lists.
bench_node bench_absent_node(const bench_index& index, std::size_t i, std::size_t count);

// The most jobs a spool can have with names of their own.
constexpr std::size_t BENCH_MAX_JOBS = 27 * 100'000;

// Job i of a spool: the rest of its UUCP names (the part after the site
// name), "N0000" to "W9999" for the first 100,000, then with a letter in
// front ("AN0000"), upper case so that its case digit is 0; every job has
// its own (i below BENCH_MAX_JOBS).
std::string bench_job_rest(std::size_t i);

// Job i's execute file, as a feed running Taylor UUCP writes one for a
// news batch.
std::string bench_execute_text(std::size_t i);

// The DOS names of job i's execute file ("0N0001.X") and data file
// ("0N0001.D"), as the munger makes them with BENCH_FEED as remotename.
std::string bench_execute_name(std::size_t i);
std::string bench_data_name(std::size_t i);

// Whether job i's data file is left out of the spool: one in ten.
bool bench_data_missing(std::size_t i);

// The data file of job i: an rnews batch of a few hundred bytes to a few KB.
std::string bench_data_text(std::size_t i);

// Writes the spool of jobs jobs into the directory dir, which must exist.
// False, with errno set, when a file cannot be written or jobs is above
// BENCH_MAX_JOBS.
bool write_bench_spool(const std::string& dir, std::size_t jobs);

// Writes bytes to path (replacing it).  False, with errno set, on failure.
bool write_bench_file(const std::string& path, const std::string& bytes);

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds.
struct bench_temp_dir {
  std::string path;  // empty when it could not be made
  bench_temp_dir();
  bench_temp_dir(const bench_temp_dir&) = delete;
  bench_temp_dir& operator=(const bench_temp_dir&) = delete;
  ~bench_temp_dir();
};

#endif
