// Reading the nodelist index NODELIST.NLX back as the nodes it lists, as
// the lookup reads it: piece by piece, so memory stays the same whatever
// the index's size.  mknlx counts an index's nodes this way (the half rule
// and the summary) and --list prints them.
#ifndef NLX_INDEX_READER_H
#define NLX_INDEX_READER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "nlx/nlx_format.h"

// A node that an index lists.
using listed_node = nlx_entry;

// How the reading of an index file came to its end.
enum class index_end {
  clean,
  odd_byte,  // one byte left over, not a word
  zone_marker_without_number,
  net_marker_without_number,
};

// Reading an index file piece by piece, as the lookup reads it.
struct index_reader {
  nlx_cursor cursor;
  bool has_carry = false;  // the last piece ended in the middle of a word
  unsigned char carry = 0;
  unsigned long entries = 0;  // listed so far
  bool zone_seen = false;
  std::uint16_t last_zone = 0;  // of the last zone marker
  // The first zone marker below the one before it, if any.
  bool zones_decrease = false;
  std::uint16_t zone_before = 0;
  std::uint16_t zone_after = 0;
};

// Reads the next piece of the file and appends the nodes it completes to
// *nodes (when nodes is not null).
void read_index_piece(index_reader* reader, std::string_view bytes,
                      std::vector<listed_node>* nodes);

// How the file read so far ends.
index_end index_reader_end(const index_reader* reader);

// Reads index file bytes as the lookup does and appends every node that
// they list, in file order, to *nodes.
index_end list_index_nodes(std::string_view bytes, std::vector<listed_node>* nodes);

// What an end that the lookup stops short of reading means, for a note;
// nullptr for a clean end.
const char* index_end_note(index_end end);

// How many nodes index bytes list, as --list prints them (a zone or net
// marker lists its node 0): the one count of the half rule and the summary.
unsigned long listed_entries(std::string_view bytes);

// How many nodes the index file at path lists.  False, with *error set,
// when it cannot be opened or read.
bool count_listed_nodes(const char* path, unsigned long* count, std::string* error);

// What a file that an index may replace holds, read to its end.
struct index_file_facts {
  unsigned long long size = 0;
  bool starts_with_zone_marker = false;  // its first word is 0xFFFF
  unsigned long listed = 0;              // the nodes it lists, as --list prints them
};

// Reads the file at path as an index.  False, with *error set, when it
// cannot be opened (it must be a regular file) or read.
bool read_index_file_facts(const char* path, index_file_facts* facts, std::string* error);

// Streams the nodes of the index file at path to out, one zone:net/node
// a line, and leaves in *reader how the file ended.  False, with *error
// set, when the file cannot be opened (a FIFO or a device is refused) or
// read; a failed write to out ends the listing early (the caller checks
// the stream).
bool print_index_nodes(const char* path, std::FILE* out, index_reader* reader, std::string* error);

#endif
