#include "nlx/index_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "host/mapped_file.h"

namespace {

// Closes a stdio stream when its scope ends.
struct file_closer {
  std::FILE* file;
  ~file_closer() {
    if (file != nullptr)
      std::fclose(file);
  }
};

void append_number(std::string* out, unsigned value) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, end);
}

constexpr std::size_t READ_PIECE = 65536;

}  // namespace

void read_index_piece(index_reader* reader, std::string_view bytes,
                      std::vector<listed_node>* nodes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  unsigned char pair[2];
  nlx_entry entry{};
  for (;;) {
    const unsigned char* word = nullptr;
    if (reader->has_carry) {
      if (left == 0)
        return;
      pair[0] = reader->carry;
      pair[1] = *p++;
      --left;
      reader->has_carry = false;
      word = pair;
    } else if (left >= 2) {
      word = p;
      p += 2;
      left -= 2;
    } else {
      if (left == 1) {
        reader->carry = *p;
        reader->has_carry = true;
      }
      return;
    }
    const bool zone_number = reader->cursor.pending_marker == NLX_ZONE_MARKER;
    if (!nlx_take_word(&reader->cursor, nlx_word_at(word), &entry))
      continue;
    if (zone_number) {
      if (reader->zone_seen && entry.zone < reader->last_zone && !reader->zones_decrease) {
        reader->zones_decrease = true;
        reader->zone_before = reader->last_zone;
        reader->zone_after = entry.zone;
      }
      reader->zone_seen = true;
      reader->last_zone = entry.zone;
    }
    ++reader->entries;
    if (nodes != nullptr)
      nodes->push_back(entry);
  }
}

index_end index_reader_end(const index_reader* reader) {
  if (nlx_marker_pending(&reader->cursor))
    return reader->cursor.pending_marker == NLX_ZONE_MARKER ? index_end::zone_marker_without_number
                                                            : index_end::net_marker_without_number;
  return reader->has_carry ? index_end::odd_byte : index_end::clean;
}

index_end list_index_nodes(std::string_view bytes, std::vector<listed_node>* nodes) {
  index_reader reader;
  read_index_piece(&reader, bytes, nodes);
  return index_reader_end(&reader);
}

const char* index_end_note(index_end end) {
  switch (end) {
    case index_end::clean:
      return nullptr;
    case index_end::odd_byte:
      return "a stray byte at the end, not part of any entry";
    case index_end::zone_marker_without_number:
      return "ends with a zone marker without its number";
    case index_end::net_marker_without_number:
      return "ends with a net marker without its number";
  }
  return nullptr;
}

unsigned long listed_entries(std::string_view bytes) {
  index_reader reader;
  read_index_piece(&reader, bytes, nullptr);
  return reader.entries;
}

bool read_index_file_facts(const char* path, index_file_facts* facts, std::string* error) {
  std::FILE* file = open_regular_file(path, error);
  if (file == nullptr)
    return false;
  file_closer closer{file};
  index_reader reader;
  char buffer[READ_PIECE];
  std::size_t got = 0;
  std::string head;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (head.size() < 2)
      head.append(buffer, std::min<std::size_t>(got, 2 - head.size()));
    facts->size += got;
    read_index_piece(&reader, std::string_view(buffer, got), nullptr);
  }
  if (std::ferror(file)) {
    *error = std::string("cannot read ") + path + ": " + std::strerror(errno);
    return false;
  }
  facts->starts_with_zone_marker =
      head.size() == 2 &&
      nlx_word_at(reinterpret_cast<const unsigned char*>(head.data())) == NLX_ZONE_MARKER;
  facts->listed = reader.entries;
  return true;
}

bool count_listed_nodes(const char* path, unsigned long* count, std::string* error) {
  index_file_facts facts;
  if (!read_index_file_facts(path, &facts, error)) {
    *error += "; its nodes cannot be counted";
    return false;
  }
  *count = facts.listed;
  return true;
}

bool print_index_nodes(const char* path, std::FILE* out, index_reader* reader, std::string* error) {
  std::FILE* file = open_regular_file(path, error);
  if (file == nullptr)
    return false;
  file_closer closer{file};
  std::vector<listed_node> nodes;
  std::string text;
  char buffer[READ_PIECE];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    nodes.clear();
    read_index_piece(reader, std::string_view(buffer, got), &nodes);
    text.clear();
    for (const listed_node& n : nodes) {
      append_number(&text, n.zone);
      text += ':';
      append_number(&text, n.net);
      text += '/';
      append_number(&text, n.node);
      text += '\n';
    }
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
      break;
  }
  const int read_errno = errno;
  if (std::ferror(file)) {
    *error = std::string("cannot read ") + path + ": " + std::strerror(read_errno);
    return false;
  }
  return true;
}
