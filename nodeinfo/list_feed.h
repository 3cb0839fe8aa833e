// A list as nodeinfo reads it: a plain file block by block, each block
// taken by the CRC and by the entry reader while it is still in the CPU's
// cache.
//
// A LIST that names a regular file of plain text is read from the file in
// blocks: one pass over the file, as little as a lookup can cost.  Any
// other LIST (an archive, a base name meaning its newest edition, a FIFO)
// is loaded whole by mknlx's load_one_list, which checks its CRC.  Either
// way the CRC is the one mknlx checks, with mknlx's messages.
#ifndef NODEINFO_LIST_FEED_H
#define NODEINFO_LIST_FEED_H

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mknlx/edition.h"
#include "mknlx/nodelist.h"
#include "mknlx/update.h"

// Read in blocks of this size: large enough for few reads, small enough
// to stay in the CPU's second-level cache while the CRC and the reader
// take it.
constexpr std::size_t LIST_BLOCK_SIZE = std::size_t{64} * 1024;

struct list_file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct list_feed {
  std::string name;  // the file the text is in
  bool check_crc = false;
  // A plain text read from its file.
  std::unique_ptr<std::FILE, list_file_closer> file;
  // Not cleared before the first read: the reads write every byte used.
  std::unique_ptr<char[]> block;
  std::size_t first_block = 0;  // bytes of the block read to look at the head, not yet handed out
  std::size_t total = 0;        // bytes read so far
  std::string read_error;
  nodelist_crc_pass crc;    // of the blocks read
  cr_alone_pass line_ends;  // of the blocks read
  // Or a list loaded whole, whose pieces the reader takes itself.
  list_source loaded;
};

// Opens LIST as mknlx takes it (no nodediff applied); notes as mknlx
// gives them.  False, with *error set, when it cannot be had (a loaded
// list whose CRC fails among them, unless no_crc).
bool open_list_feed(const char* list, bool no_crc, list_feed* feed, std::vector<std::string>* notes,
                    std::string* error);

// The next block of the list, for nodelist_reader::more (source is the
// feed), cut at the text's Ctrl-Z (*ends); false at its end or when it
// cannot be read further.
bool next_list_block(void* feed, std::string_view* block, bool* ends);

// Reads what is left of the list and checks its CRC; false, with *error
// set, when it could not be read to its end or its CRC fails.  A CRC that
// cannot be read is a note, as mknlx gives it.
bool finish_list_feed(list_feed* feed, std::vector<std::string>* notes, std::string* error);

// True when the list's lines end in CR alone, as mknlx refuses them.  For
// a list read block by block, once the reader has read its first line
// (the whole text, when it holds no LF).
bool list_lines_end_in_cr_alone(const list_feed* feed);

#endif
