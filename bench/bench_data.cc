#include "bench/bench_data.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "nlx/nlx_format.h"

namespace {

constexpr std::uint16_t FIRST_NET = 100;
constexpr std::uint16_t LAST_NET = 65000;
constexpr std::size_t JOBS_PER_LETTER = 10'000;
constexpr char JOB_LETTERS[] = "NOPQRSTUVW";

// splitmix64: small, fast and the same on every host.
struct bench_random {
  std::uint64_t state;
};

std::uint64_t next_random(bench_random* r) {
  std::uint64_t z = (r->state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A number from 0 to bound - 1.
unsigned random_below(bench_random* r, unsigned bound) {
  return static_cast<unsigned>(next_random(r) % bound);
}

// Most nets have a few dozen nodes; one in ten has a few hundred.
unsigned net_size(bench_random* r) {
  if (random_below(r, 10) == 0)
    return 50 + random_below(r, 351);
  return 1 + random_below(r, 40);
}

// The nodes of one net, up to the word budget.
void add_nodes(bench_random* r, unsigned count, std::size_t end, bench_index* index) {
  unsigned node = 0;
  for (unsigned i = 0; i < count && index->words.size() < end; ++i) {
    node += 1 + random_below(r, 3);
    index->words.push_back(static_cast<std::uint16_t>(node));
  }
}

void add_zone(bench_random* r, std::uint16_t zone, std::size_t end, bench_index* index) {
  const bool last = zone == BENCH_INDEX_ZONES;
  index->words.push_back(NLX_ZONE_MARKER);
  index->words.push_back(zone);
  add_nodes(r, 1 + random_below(r, 5), end, index);  // the zone's own net
  unsigned net = FIRST_NET;
  while (index->words.size() < end) {
    if (end - index->words.size() < 2) {
      index->words.push_back(1);  // no room for a marker and its number
      break;
    }
    index->words.push_back(NLX_NET_MARKER);
    index->words.push_back(static_cast<std::uint16_t>(net));
    if (last)
      index->last_zone_nets.push_back(static_cast<std::uint16_t>(net));
    add_nodes(r, net_size(r), end, index);
    net += 1 + random_below(r, 3);
    if (net > LAST_NET)
      net = FIRST_NET;  // nets may repeat within a zone
  }
}

void append_decimal(std::string* text, std::size_t value, int width) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*zu", width, value);
  *text += digits;
}

}  // namespace

void make_bench_index(std::size_t words, bench_index* index) {
  index->words.clear();
  index->last_zone_nets.clear();
  index->words.reserve(words);
  bench_random r{20240601};
  const std::size_t per_zone = words / BENCH_INDEX_ZONES;
  for (std::uint16_t zone = 1; zone <= BENCH_INDEX_ZONES; ++zone) {
    const std::size_t end = zone == BENCH_INDEX_ZONES ? words : per_zone * zone;
    add_zone(&r, zone, end, index);
  }
}

std::string bench_index_bytes(const bench_index& index) {
  std::string bytes;
  bytes.reserve(index.words.size() * 2);
  for (const std::uint16_t w : index.words) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  return bytes;
}

bench_node bench_absent_node(const bench_index& index, std::size_t i, std::size_t count) {
  const std::size_t nets = index.last_zone_nets.size();
  const std::uint16_t net = nets == 0 ? BENCH_INDEX_ZONES : index.last_zone_nets[i * nets / count];
  return {BENCH_INDEX_ZONES, net, BENCH_ABSENT_NODE};
}

std::string bench_job_rest(std::size_t i) {
  // Each further 100,000 jobs get a letter in front, so that no two jobs
  // share a name: N0000 to W9999, then AN0000 to AW9999, and so on.
  constexpr std::size_t LETTERS = sizeof JOB_LETTERS - 1;
  const std::size_t round = i / (JOBS_PER_LETTER * LETTERS);
  std::string rest;
  if (round > 0)
    rest += static_cast<char>('A' + (round - 1));
  rest += JOB_LETTERS[(i / JOBS_PER_LETTER) % LETTERS];
  append_decimal(&rest, i % JOBS_PER_LETTER, 4);
  return rest;
}

std::string bench_execute_text(std::size_t i) {
  const std::string file = std::string("D.feedsit") + bench_job_rest(i);
  return "U news feedsite\nF " + file + "\nI " + file + "\nC rnews\n";
}

// The case digit, the rest and the extension.  Built by appending:
// g++ 12 warns falsely (-Wrestrict) on "0" + std::string at -O3.
std::string bench_execute_name(std::size_t i) {
  std::string name(1, '0');
  name += bench_job_rest(i);
  name += ".X";
  return name;
}

std::string bench_data_name(std::size_t i) {
  std::string name(1, '0');
  name += bench_job_rest(i);
  name += ".D";
  return name;
}

bool bench_data_missing(std::size_t i) {
  return i % 10 == 9;
}

std::string bench_data_text(std::size_t i) {
  const std::size_t body = 300 + (i * 7919) % 3700;
  std::string text = "#! rnews ";
  append_decimal(&text, body, 0);
  text += '\n';
  text.append(body, 'x');
  for (std::size_t at = 71 + text.find('\n'); at < text.size(); at += 72)
    text[at] = '\n';
  return text;
}

bool write_bench_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !written) {
    if (!written)
      errno = write_errno;
    return false;
  }
  return true;
}

bool write_bench_spool(const std::string& dir, std::size_t jobs) {
  if (jobs > BENCH_MAX_JOBS) {
    errno = EINVAL;
    return false;
  }
  for (std::size_t i = 0; i < jobs; ++i) {
    if (!write_bench_file(dir + "/" + bench_execute_name(i), bench_execute_text(i)))
      return false;
    if (!bench_data_missing(i) &&
        !write_bench_file(dir + "/" + bench_data_name(i), bench_data_text(i)))
      return false;
  }
  return true;
}

bench_temp_dir::bench_temp_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/gwt-bench-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr)
    path = pattern;
}

bench_temp_dir::~bench_temp_dir() {
  if (path.empty())
    return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
