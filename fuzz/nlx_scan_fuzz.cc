// Fuzzes the nodelist index scan against a plain reference scan.
//
// The first six bytes are the node asked for (zone, net and node, low byte
// first); the rest is the index file.  Every scan kernel this CPU runs
// (scalar, SSE2, AVX2) scans the index's words, whole and fed in blocks of
// a size taken from the question, so that markers and their numbers fall
// on both sides of block ends; and scan_nodelist_index reads the index
// from a file, opened through the host layer as the lookup opens it.  Each
// must give the answer of the word-at-a-time reference.  A second question
// is taken from the index itself (the node listed by one of its entries),
// so that listed nodes are asked for as often as missing ones, and every
// question is asked twice of the same open file: the scan starts again
// from the first word each time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/fuzz_check.h"
#include "nlx/nlx_scan.h"
#include "nodechk/lookup.h"
#include "tests/nlx_reference.h"

namespace {

struct node_query {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
};

std::uint16_t word_at(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Reads words from the start of the index; false when no whole word is left.
struct word_reader {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t pos;
};

bool next_word(word_reader* r, std::uint16_t* w) {
  if (r->size - r->pos < 2)
    return false;
  *w = word_at(r->bytes + r->pos);
  r->pos += 2;
  return true;
}

// The kernels' answer for the words fed block_words at a time.
int scan_in_blocks(nlx_kernel kernel, const std::vector<std::uint16_t>& words,
                   std::size_t block_words, node_query q) {
  nlx_scan_state state;
  for (std::size_t at = 0; at < words.size(); at += block_words) {
    const std::size_t count = std::min(block_words, words.size() - at);
    const nlx_verdict v =
        nlx_scan_words_with(kernel, &state, words.data() + at, count, {q.zone, q.net, q.node});
    if (v != nlx_verdict::go_on)
      return v == nlx_verdict::listed ? 1 : 0;
  }
  return 0;
}

// Every node that the index lists, in file order, whatever the zone asked
// for: the entries the second question is picked from.
std::vector<node_query> listed_nodes(const std::uint8_t* bytes, std::size_t size) {
  std::vector<node_query> listed;
  word_reader r{bytes, size, 0};
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t w = 0;
  while (next_word(&r, &w)) {
    if (w == 0xFFFF) {
      if (!next_word(&r, &zone))
        break;
      net = zone;
      w = 0;
    } else if (w == 0xFFFE) {
      if (!next_word(&r, &net))
        break;
      w = 0;
    }
    listed.push_back(node_query{zone, net, w});
  }
  return listed;
}

void check_query(const std::uint8_t* index, std::size_t size,
                 const std::vector<std::uint16_t>& words, node_query q) {
  const int expected = nlx_reference_lookup(index, size, q.zone, q.net, q.node);
  const std::size_t block_words = 1 + (q.net ^ q.node) % 97u;
  for (const nlx_kernel k : {nlx_kernel::scalar, nlx_kernel::sse2, nlx_kernel::avx2}) {
    if (!nlx_kernel_available(k))
      continue;
    fuzz_check(scan_in_blocks(k, words, words.size() + 1, q) == expected,
               "every kernel agrees with the word-at-a-time reference");
    fuzz_check(scan_in_blocks(k, words, block_words, q) == expected,
               "every kernel agrees with the reference when fed in blocks");
  }
  const int first = scan_nodelist_index(q.zone, q.net, q.node);
  const int again = scan_nodelist_index(q.zone, q.net, q.node);
  fuzz_check(first == expected, "scan agrees with the word-at-a-time reference");
  fuzz_check(again == expected, "a second scan of the same open file gives the same answer");
}

// The index file of every input, in the temporary directory.
std::string index_path;

void remove_index_file() {
  (void)std::remove(index_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  char path[4096];
  std::snprintf(path, sizeof path, "%s/nlx_scan_fuzz.XXXXXX",
                tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
  const int fd = mkstemp(path);
  if (fd < 0)
    fuzz_fail("a private index file");
  close(fd);
  index_path = path;
  std::atexit(remove_index_file);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t QUERY_BYTES = 6;
  std::uint8_t header[QUERY_BYTES] = {};
  std::memcpy(header, data, size < QUERY_BYTES ? size : QUERY_BYTES);
  const node_query asked{word_at(header), word_at(header + 2), word_at(header + 4)};
  const std::uint8_t* index = size > QUERY_BYTES ? data + QUERY_BYTES : nullptr;
  const std::size_t index_size = size > QUERY_BYTES ? size - QUERY_BYTES : 0;

  std::FILE* file = std::fopen(index_path.c_str(), "wb");
  fuzz_check(file != nullptr, "the index file can be written");
  const bool written = index_size == 0 || std::fwrite(index, 1, index_size, file) == index_size;
  fuzz_check(std::fclose(file) == 0 && written, "the index file is written whole");
  fuzz_check(open_dos_binary(index_path.c_str(), &nodelist_file), "the index file opens");

  std::vector<std::uint16_t> words(index_size / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = word_at(index + 2 * i);
  check_query(index, index_size, words, asked);
  const std::vector<node_query> listed = listed_nodes(index, index_size);
  if (!listed.empty())
    check_query(index, index_size, words, listed[asked.node % listed.size()]);
  close_dos_binary(&nodelist_file);
  return 0;
}
