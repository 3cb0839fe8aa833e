// Compiling FidoNet nodelists into the binary index NODELIST.NLX (the
// reader of such an index is nlx/index_reader.h).
//
// The index format is defined in nlx/nlx_format.h.  A reader gives up at
// the first zone marker above the zone it looks for, so zone blocks must
// be written in increasing zone order.  The compiler keeps every Zone
// line's block in input order and sorts the blocks (stably) only when the
// index is assembled.
#ifndef MKNLX_COMPILE_H
#define MKNLX_COMPILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nlx/nlx_format.h"
#include "nodelist/entry_reader.h"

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
  // Good entries left out because they stand below a refused Zone, Region
  // or Host line (they would be filed under the wrong zone or net).
  unsigned long dropped = 0;
};

// Compiles one nodelist file's text into *index: the entries that the
// nodelist reader (nodelist/entry_reader.h) lists.  file_name is used only
// in the messages of skipped lines.  Each file starts afresh: its entries
// need a Zone line of their own before them.  Lines end in LF, CR LF or
// CR CR LF; a Ctrl-Z ends the file; a UTF-8 byte-order mark before the
// first line is skipped.  A refused Zone, Region or Host line
// also leaves out the entries below it, up to the next good line of that
// level or above (Zone above Region above Host).
void compile_nodelist(std::string_view file_name, std::string_view text, nodelist_index* index);

// The same for a file's text in pieces that hold whole lines.
void compile_nodelist(std::string_view file_name, const std::vector<std::string_view>& pieces,
                      nodelist_index* index);

// The index's words with the zone blocks in increasing zone order; blocks
// of the same zone keep their input order.
std::vector<std::uint16_t> ordered_index_words(const nodelist_index* index);

// The words as the bytes of an index file, low byte first.
std::string index_file_bytes(const std::vector<std::uint16_t>& words);

#endif
