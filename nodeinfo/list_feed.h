// A list as nodeinfo reads it: a plain file mapped and taken a window at a
// time, each window by the CRC and then by the entry reader while it is
// still in the CPU's cache.
//
// A LIST that names a regular file of plain text is mapped, not copied,
// and its pages come in as the windows reach them: one pass over the
// file, as little as a lookup can cost.  A file that cannot be mapped is
// read in blocks of the same size instead.  A base name whose newest
// edition (found by the first lines alone) is plain text is that file,
// taken the same way.  Any other LIST (an archive, a base name whose
// newest edition is packed, a FIFO) is loaded whole by mknlx's
// load_one_list, which checks its CRC.  Either way the CRC is the one
// mknlx checks, with mknlx's messages but nodeinfo's remedy (--no-crc).
#ifndef NODEINFO_LIST_FEED_H
#define NODEINFO_LIST_FEED_H

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/mapped_file.h"
#include "nodelist/edition.h"
#include "nodelist/load.h"
#include "nodelist/refusal.h"

// Taken in windows of this size: small enough to stay in the CPU's
// second-level cache while the CRC and then the reader take it, large
// enough that what each window costs at its edges (the CRC's folding
// together, a line that runs on) stays small: 64 KiB cost 6 % more.
constexpr std::size_t LIST_BLOCK_SIZE = std::size_t{128} * 1024;

// Ends the message of a list whose CRC does not match: nodeinfo compiles
// nothing, and --no-crc is how it reads such a list.
constexpr char NODEINFO_CRC_ADVICE[] = "; give --no-crc to read it anyway";

struct list_file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct list_feed {
  std::string name;  // the file the text is in
  bool check_crc = false;
  // A plain text: mapped, or, where the file cannot be mapped (an address
  // space limit, a file system that does not map), read block by block.
  bool plain = false;
  mapped_file mapped;
  std::unique_ptr<std::FILE, list_file_closer> file;  // when not mapped
  std::unique_ptr<char[]> block;                      // the block read, when not mapped
  std::size_t first_block = 0;  // bytes read to look at the head, not yet handed out
  std::string read_error;
  std::string_view window;  // the part handed out last
  std::size_t total = 0;    // bytes handed out so far
  nodelist_crc_pass crc;    // of the windows handed out
  cr_alone_pass line_ends;  // of the windows handed out
  // Or a list loaded whole, whose pieces the reader takes itself.
  list_source loaded;
};

// Opens LIST as mknlx takes it (no nodediff applied); notes as mknlx
// gives them, in the name of program.  False, with *error set, when it
// cannot be had (a loaded list whose CRC fails among them, unless no_crc).
bool open_list_feed(const char* list, bool no_crc, std::string_view program, list_feed* feed,
                    std::vector<std::string>* notes, std::string* error);

// The next window of the list, for nodelist_reader::more (source is the
// feed), cut at the text's Ctrl-Z (*ends); false at its end, or when a
// file that is not mapped cannot be read further (finish_list_feed then
// says why).
bool next_list_block(void* feed, std::string_view* block, bool* ends);

// True when the windows that next_list_block hands out all stay valid
// while the list is read (a mapped file: a line running on from one
// window into the next is read in place); false when each block is read
// over the one before.
bool list_blocks_stay(const list_feed* feed);

// Takes what is left of the list and checks its CRC; false, with *error
// set, when it could not be read to its end or its CRC fails.  A CRC that
// cannot be read is a note, as mknlx gives it.
bool finish_list_feed(list_feed* feed, std::vector<std::string>* notes, std::string* error);

// The list's first line, as far as its first window holds it; for a list
// taken window by window, before the first window is handed out.
std::string list_feed_first_line(const list_feed* feed);

// True when the list's lines end in CR alone, as mknlx refuses them.  For
// a list taken window by window, once the reader has read its first line
// (the whole text, when it holds no LF).
bool list_lines_end_in_cr_alone(const list_feed* feed);

#endif
