// Compiling FidoNet nodelists into the binary index NODELIST.NLX, and
// reading such an index back as a list of nodes.
//
// The index is a flat run of 16-bit little-endian words:
//   0xFFFF Z   zone marker: zone := Z, net := Z, lists Z:Z/0
//   0xFFFE N   net marker:  net := N, lists zone:N/0
//   n          node word (below 0xFFFE): lists zone:net/n
// A reader gives up at the first zone marker above the zone it looks for,
// so zone blocks must be written in increasing zone order.  The compiler
// keeps every Zone line's block in input order and sorts the blocks
// (stably) only when the index is assembled.
#ifndef MKNLX_NODELIST_H
#define MKNLX_NODELIST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint16_t NLX_ZONE_MARKER = 0xFFFF;
constexpr std::uint16_t NLX_NET_MARKER = 0xFFFE;

// Why a nodelist line was left out of the index.
enum class line_fault {
  unknown_keyword,
  missing_number,
  bad_number,        // not a plain decimal number
  number_too_large,  // above 65535
  node_is_marker,    // node 65534 or 65535, which read back as markers
  before_first_zone,
};

struct skipped_line {
  unsigned long line;  // 1-based line number in its file
  line_fault fault;
  std::string message;  // "FILE:LINE: what is wrong", no line end
};

// One Zone line's share of the index: its marker, its number and every
// word compiled after it, up to the next Zone line or the end of its file.
struct zone_block {
  std::uint16_t zone;
  std::size_t first;  // index into nodelist_index::words
  std::size_t count;
};

// Everything compiled so far, from one or more nodelist files.
struct nodelist_index {
  std::vector<std::uint16_t> words;  // in input order, zone blocks unsorted
  std::vector<zone_block> blocks;
  std::vector<skipped_line> skipped;
  unsigned long zones = 0;  // zone markers
  unsigned long nets = 0;   // net markers
  unsigned long nodes = 0;  // node words
};

// Compiles one nodelist file's text into *index.  file_name is used only
// in the messages of skipped lines.  Each file starts afresh: its entries
// need a Zone line of their own before them.
void compile_nodelist(std::string_view file_name, std::string_view text, nodelist_index* index);

// The index's words with the zone blocks in increasing zone order; blocks
// of the same zone keep their input order.
std::vector<std::uint16_t> ordered_index_words(const nodelist_index* index);

// The words as the bytes of an index file, low byte first.
std::string index_file_bytes(const std::vector<std::uint16_t>& words);

struct listed_node {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;

  bool operator==(const listed_node&) const = default;
};

// How the reading of an index file came to its end.
enum class index_end {
  clean,
  odd_byte,  // one byte left over, not a word
  zone_marker_without_number,
  net_marker_without_number,
};

// Reads index file bytes as the lookup does and appends every node that
// they list, in file order, to *nodes.
index_end list_index_nodes(std::string_view bytes, std::vector<listed_node>* nodes);

#endif
