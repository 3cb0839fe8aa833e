// Compiling FidoNet nodelists into the binary index NODELIST.NLX (the
// reader of such an index is mknlx/index_reader.h).
//
// The index format is defined in nlx/nlx_format.h.  A reader gives up at
// the first zone marker above the zone it looks for, so zone blocks must
// be written in increasing zone order.  The compiler keeps every Zone
// line's block in input order and sorts the blocks (stably) only when the
// index is assembled.
#ifndef MKNLX_NODELIST_H
#define MKNLX_NODELIST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mknlx/nodelist_reader.h"
#include "nlx/nlx_format.h"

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
// nodelist reader (mknlx/nodelist_reader.h) lists.  file_name is used only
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

// What a text's bytes, read in order, tell of its line ends: for a text
// read block by block.  Each block is given up to the text's Ctrl-Z.
struct cr_alone_pass {
  bool line_feed = false;  // a LF was read
  bool cr_inside = false;  // a CR with text after it
  bool cr_last = false;    // the text so far ends in a CR
};
void add_to_cr_alone_pass(cr_alone_pass* pass, std::string_view text);
// True when the text read so far (all of it, or up to a LF) holds no LF
// but a CR with more text after it: its lines end in CR alone.
bool cr_alone(const cr_alone_pass* pass);

// True when the text's lines end in CR alone, as old Macintosh programs
// wrote them: up to its Ctrl-Z it holds no LF, but a CR with more text
// after it.  Such a text reads as one line; the compiler reads no entry
// of it.
bool lines_end_in_cr_alone(const std::vector<std::string_view>& pieces);

// The message that refuses a list whose lines end in CR alone, and the
// one for a list that gives no Zone line at all (no nodelist: empty, only
// comments, binary data, an index...), for the file name.  They name the
// program that reads the list (list_program).
std::string cr_alone_message(std::string_view name);
std::string no_zone_line_message(std::string_view name);

// The index's words with the zone blocks in increasing zone order; blocks
// of the same zone keep their input order.
std::vector<std::uint16_t> ordered_index_words(const nodelist_index* index);

// The words as the bytes of an index file, low byte first.
std::string index_file_bytes(const std::vector<std::uint16_t>& words);

#endif
