#include "nodeinfo/list_feed.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/file_identity.h"
#include "host/mapped_file.h"
#include "host/text.h"
#include "nodelist/archive.h"

namespace {

// Reads the next block of a file that is not mapped into feed->block;
// its size, 0 at the end or on an error (then feed->read_error says why).
std::size_t read_block(list_feed* feed) {
  if (feed->file == nullptr || !feed->read_error.empty())
    return 0;
  const std::size_t got = std::fread(feed->block.get(), 1, LIST_BLOCK_SIZE, feed->file.get());
  if (got < LIST_BLOCK_SIZE && std::ferror(feed->file.get()) != 0) {
    feed->read_error = "cannot read " + feed->name + ": " + std::strerror(errno);
    return 0;
  }
  if (got > MAX_LIST_BYTES - feed->total) {
    feed->read_error = feed->name + ": more than " + std::to_string(MAX_LIST_BYTES >> 20) + " MiB";
    return 0;
  }
  return got;
}

// The next window of a plain file, mapped or read; its size, 0 at the end
// (or on a read error).
std::size_t next_window(list_feed* feed) {
  std::size_t got = 0;
  if (feed->file != nullptr) {
    got = feed->first_block != 0 ? feed->first_block : read_block(feed);
    feed->first_block = 0;
    feed->window = std::string_view(feed->block.get(), got);
  } else {
    const std::string_view bytes = feed->mapped.bytes;
    got = std::min(LIST_BLOCK_SIZE, bytes.size() - feed->total);
    feed->window = bytes.substr(feed->total, got);
  }
  feed->total += got;
  return got;
}

// Opens a plain file that cannot be mapped for reading in blocks, its
// first block read to look at.
bool open_unmapped_file(const char* list, list_feed* feed, std::string* error) {
  feed->file.reset(open_regular_file(list, error));
  if (feed->file == nullptr)
    return false;
  feed->block = std::make_unique_for_overwrite<char[]>(LIST_BLOCK_SIZE);
  feed->first_block = read_block(feed);
  if (!feed->read_error.empty()) {
    *error = feed->read_error;
    return false;
  }
  return true;
}

// A plain text file, mapped or opened for reading: false when it is
// packed (it is then loaded as mknlx loads it) or cannot be opened.
bool open_plain_file(const char* list, list_feed* feed, bool* packed, std::string* error) {
  *packed = false;
  feed->mapped.limit = MAX_LIST_BYTES;
  feed->mapped.populate = false;    // each window is taken once, in order
  feed->mapped.read_whole = false;  // a file not mapped is read in blocks
  if (!map_file(list, &feed->mapped, error))
    return false;
  std::string_view head = feed->mapped.bytes.substr(0, LIST_BLOCK_SIZE);
  if (feed->mapped.mapping == nullptr) {
    if (!open_unmapped_file(list, feed, error))
      return false;
    head = std::string_view(feed->block.get(), feed->first_block);
  }
  if (looks_packed(head)) {
    feed->file.reset();
    *packed = true;
    return false;
  }
  feed->plain = true;
  return true;
}

}  // namespace

bool open_list_feed(const char* list, bool no_crc, std::string_view program, list_feed* feed,
                    std::vector<std::string>* notes, std::string* error) {
  feed->name = list;
  const path_kind kind = kind_of_path(list);
  list_policy policy;
  policy.program = program;
  policy.no_crc = no_crc;
  policy.apply_diffs = false;
  policy.crc_advice = NODEINFO_CRC_ADVICE;
  if (kind == path_kind::absent) {
    // A base name: its newest edition (of two of one date, the one that a
    // nodediff beside it continues from, as mknlx takes it), taken as
    // that file named alone unless it is packed.
    const base_name diff_base{split_base(list).dir, DEFAULT_DIFF_STEM};
    edition_file newest;
    bool warned = false;
    if (!find_newest_edition_file(list, program, &newest, notes, &warned, error, &diff_base))
      return false;
    if (newest.packed) {
      if (!take_newest_edition(&policy, &newest, &feed->loaded, notes, error))
        return false;
      feed->name = feed->loaded.name;
      return true;
    }
    unload_list(&newest.list);
    feed->name = newest.path;
    bool packed = false;
    if (open_plain_file(newest.path.c_str(), feed, &packed, error)) {
      feed->check_crc = !no_crc;
      return true;
    }
    if (!packed)
      return false;
    feed->name = list;  // packed since its first line was read: loaded whole below
  }
  if (kind == path_kind::regular) {
    bool packed = false;
    if (open_plain_file(list, feed, &packed, error)) {
      feed->check_crc = !no_crc;
      return true;
    }
    if (!packed)
      return false;
  }
  if (!load_one_list(list, &policy, &feed->loaded, notes, error))
    return false;
  feed->name = feed->loaded.name;
  return true;
}

bool next_list_block(void* source, std::string_view* block, bool* ends) {
  auto* feed = static_cast<list_feed*>(source);
  if (!feed->plain)
    return false;  // a list loaded whole: the reader takes its pieces
  if (next_window(feed) == 0)
    return false;
  *block = feed->window;
  // The text ends at its first Ctrl-Z: the CRC finds it where it looks
  // (after the first line), as it folds the window.
  std::size_t end = std::string_view::npos;
  if (feed->check_crc) {
    const std::size_t first_line = feed->crc.past_first_line ? 0 : block->find('\n');
    end = block->substr(0, first_line).find(CTRL_Z);
    add_to_nodelist_crc(&feed->crc, *block);
    if (end == std::string_view::npos)
      end = feed->crc.end_in_piece;
  } else {
    end = block->find(CTRL_Z);
  }
  *ends = end != std::string_view::npos;
  *block = block->substr(0, end);
  add_to_cr_alone_pass(&feed->line_ends, *block);
  return true;
}

std::string list_feed_first_line(const list_feed* feed) {
  if (!feed->plain)
    return first_line(feed->loaded.text);
  const std::string_view head = feed->file != nullptr
                                    ? std::string_view(feed->block.get(), feed->first_block)
                                    : feed->mapped.bytes.substr(0, LIST_BLOCK_SIZE);
  return std::string(first_line(head));
}

bool list_blocks_stay(const list_feed* feed) {
  return feed->file == nullptr;  // mapped, or loaded whole (no blocks at all)
}

bool list_lines_end_in_cr_alone(const list_feed* feed) {
  if (!feed->plain)
    return lines_end_in_cr_alone(feed->loaded.text);
  return cr_alone(&feed->line_ends);
}

bool finish_list_feed(list_feed* feed, std::vector<std::string>* notes, std::string* error) {
  if (!feed->plain)
    return true;  // loaded whole: its CRC was checked as it was loaded
  // The CRC needs the rest of the text, up to its Ctrl-Z.
  std::string_view block;
  bool ends = false;
  while (feed->check_crc && !feed->crc.ended && next_list_block(feed, &block, &ends)) {
  }
  if (!feed->read_error.empty()) {
    *error = feed->read_error;
    return false;
  }
  if (!feed->check_crc)
    return true;
  std::uint16_t stated = 0;
  std::uint16_t computed = 0;
  const crc_check check = check_crc_pass(&feed->crc, &stated, &computed);
  switch (check) {
    case crc_check::matches:
      return true;
    case crc_check::unreadable:
      notes->push_back(crc_error(feed->name, check, stated, computed, ""));
      return true;
    case crc_check::fails:
    case crc_check::malformed:
      break;
  }
  *error = crc_error(feed->name, check, stated, computed, NODEINFO_CRC_ADVICE);
  return false;
}
