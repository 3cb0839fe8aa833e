#include "mknlx/nodelist.h"

#include <algorithm>
#include <cstdio>

namespace {

// What a nodelist keyword makes of its entry.
enum class entry_kind {
  zone,   // zone marker and number
  net,    // Region or Host: net marker and number
  node,   // Hub, Pvt, Hold, Down or an ordinary node: one node word
  boss,   // starts a point section (the boss's points follow)
  point,  // a point of some boss; the index has no points
};

struct keyword_entry {
  std::string_view keyword;
  entry_kind kind;
  std::string_view name;  // how messages call the entry
};

constexpr keyword_entry KEYWORDS[] = {
    {"Zone", entry_kind::zone, "Zone"}, {"Region", entry_kind::net, "Region"},
    {"Host", entry_kind::net, "Host"},  {"Hub", entry_kind::node, "Hub"},
    {"Pvt", entry_kind::node, "Pvt"},   {"Hold", entry_kind::node, "Hold"},
    {"Down", entry_kind::node, "Down"}, {"", entry_kind::node, "node"},
    {"Boss", entry_kind::boss, "Boss"}, {"Point", entry_kind::point, "Point"},
};

// Longest stretch of a bad field that a message repeats.
constexpr std::size_t SHOWN_FIELD_MAX = 32;

constexpr char CTRL_Z = '\x1A';

// Per-file compiling state.
struct file_state {
  std::string_view file_name;
  unsigned long line = 0;
  bool in_zone = false;    // a Zone line has been compiled in this file
  bool in_points = false;  // inside a Boss section, until Zone/Region/Host
  nodelist_index* index = nullptr;
};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back()))
    s.remove_suffix(1);
  return s;
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Real nodelists spell keywords "Zone", "Host"...; any case is accepted.
bool same_keyword(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
  return true;
}

const keyword_entry* find_keyword(std::string_view keyword) {
  for (const keyword_entry& k : KEYWORDS)
    if (same_keyword(k.keyword, keyword))
      return &k;
  return nullptr;
}

// A field as a message shows it: control bytes as '?' so that a stray
// escape sequence cannot reach the terminal, long fields cut short.
std::string shown_field(std::string_view field) {
  std::string shown;
  for (char c : field.substr(0, SHOWN_FIELD_MAX)) {
    const auto byte = static_cast<unsigned char>(c);
    shown += (byte < 0x20 || byte == 0x7F) ? '?' : c;
  }
  if (field.size() > SHOWN_FIELD_MAX)
    shown += "...";
  return shown;
}

void skip_line(file_state* state, line_fault fault, std::string_view what) {
  skipped_line skipped;
  skipped.line = state->line;
  skipped.fault = fault;
  skipped.message.assign(state->file_name);
  skipped.message += ':';
  skipped.message += std::to_string(state->line);
  skipped.message += ": ";
  skipped.message += what;
  state->index->skipped.push_back(std::move(skipped));
}

enum class number_check { ok, missing, not_decimal, too_large };

// Reads the entry's number field: plain decimal digits, 0 to 65535.
number_check read_number(std::string_view field, std::uint16_t* number) {
  if (field.empty())
    return number_check::missing;
  unsigned long value = 0;
  for (char c : field) {
    if (c < '0' || c > '9')
      return number_check::not_decimal;
    if (value <= 0xFFFF)
      value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value > 0xFFFF)
    return number_check::too_large;
  *number = static_cast<std::uint16_t>(value);
  return number_check::ok;
}

// Reports a number field that read_number refused; true if it did.
bool refuse_number(file_state* state, number_check check, const keyword_entry* entry,
                   std::string_view field) {
  std::string what(entry->name);
  switch (check) {
    case number_check::ok:
      return false;
    case number_check::missing:
      what += " entry without a number";
      skip_line(state, line_fault::missing_number, what);
      return true;
    case number_check::not_decimal:
      what += " number \"" + shown_field(field) + "\" is not a decimal number";
      skip_line(state, line_fault::bad_number, what);
      return true;
    case number_check::too_large:
      what += " number " + shown_field(field) + " is above 65535";
      skip_line(state, line_fault::number_too_large, what);
      return true;
  }
  return false;
}

void append_word(file_state* state, std::uint16_t word) {
  state->index->words.push_back(word);
  ++state->index->blocks.back().count;
}

void compile_zone(file_state* state, std::uint16_t zone) {
  nodelist_index* index = state->index;
  index->blocks.push_back(zone_block{zone, index->words.size(), 0});
  append_word(state, NLX_ZONE_MARKER);
  append_word(state, zone);
  ++index->zones;
  state->in_zone = true;
}

void compile_entry(file_state* state, const keyword_entry* entry, std::uint16_t number) {
  if (entry->kind == entry_kind::zone) {
    compile_zone(state, number);
    return;
  }
  if (!state->in_zone) {
    skip_line(state, line_fault::before_first_zone,
              std::string(entry->name) + " entry before the first Zone line");
    return;
  }
  if (entry->kind == entry_kind::net) {
    append_word(state, NLX_NET_MARKER);
    append_word(state, number);
    ++state->index->nets;
    return;
  }
  // A node word of 0xFFFE or 0xFFFF would be read back as a marker.
  if (number >= NLX_NET_MARKER) {
    skip_line(state, line_fault::node_is_marker,
              std::string(entry->name) + " number " + std::to_string(number) +
                  " cannot be indexed (65534 and 65535 are index markers)");
    return;
  }
  append_word(state, number);
  ++state->index->nodes;
}

// Point lists come in two shapes: "Point,N,..." lines, and a "Boss,Z:N/F"
// line followed by the boss's points written as ordinary entries.  Both are
// left out.  A Boss section lasts until the next Zone, Region or Host line,
// which belongs to the nodelist proper again.
bool is_point_entry(file_state* state, const keyword_entry* entry) {
  switch (entry->kind) {
    case entry_kind::boss:
      state->in_points = true;
      return true;
    case entry_kind::point:
      return true;
    case entry_kind::zone:
    case entry_kind::net:
      state->in_points = false;
      return false;
    case entry_kind::node:
      return state->in_points;
  }
  return false;
}

void compile_line(file_state* state, std::string_view line) {
  line = trim_blanks(line);
  if (line.empty() || line.front() == ';')
    return;

  const std::size_t first_comma = line.find(',');
  const std::string_view keyword = trim_blanks(line.substr(0, first_comma));
  std::string_view number_field;
  if (first_comma != std::string_view::npos) {
    const std::string_view rest = line.substr(first_comma + 1);
    number_field = trim_blanks(rest.substr(0, rest.find(',')));
  }

  const keyword_entry* entry = find_keyword(keyword);
  if (entry == nullptr) {
    skip_line(state, line_fault::unknown_keyword,
              "unknown keyword \"" + shown_field(keyword) + "\"");
    return;
  }
  if (is_point_entry(state, entry))
    return;

  std::uint16_t number = 0;
  if (refuse_number(state, read_number(number_field, &number), entry, number_field))
    return;
  compile_entry(state, entry, number);
}

}  // namespace

void compile_nodelist(std::string_view file_name, std::string_view text, nodelist_index* index) {
  file_state state;
  state.file_name = file_name;
  state.index = index;

  // A Ctrl-Z byte ends the file, as DOS text files do.
  text = text.substr(0, text.find(CTRL_Z));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    ++state.line;
    compile_line(&state, line);
  }
}

std::vector<std::uint16_t> ordered_index_words(const nodelist_index* index) {
  std::vector<zone_block> blocks = index->blocks;
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const zone_block& a, const zone_block& b) { return a.zone < b.zone; });
  std::vector<std::uint16_t> words;
  words.reserve(index->words.size());
  for (const zone_block& block : blocks) {
    const auto first = index->words.begin() + static_cast<std::ptrdiff_t>(block.first);
    words.insert(words.end(), first, first + static_cast<std::ptrdiff_t>(block.count));
  }
  return words;
}

std::string index_file_bytes(const std::vector<std::uint16_t>& words) {
  std::string bytes;
  bytes.reserve(words.size() * 2);
  for (std::uint16_t w : words) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  return bytes;
}

namespace {

bool take_word(std::string_view* bytes, std::uint16_t* word) {
  if (bytes->size() < 2)
    return false;
  const auto low = static_cast<unsigned char>((*bytes)[0]);
  const auto high = static_cast<unsigned char>((*bytes)[1]);
  *word = static_cast<std::uint16_t>(low | (high << 8));
  bytes->remove_prefix(2);
  return true;
}

}  // namespace

index_end list_index_nodes(std::string_view bytes, std::vector<listed_node>* nodes) {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t word = 0;
  while (take_word(&bytes, &word)) {
    if (word == NLX_ZONE_MARKER) {
      if (!take_word(&bytes, &zone))
        return index_end::zone_marker_without_number;
      net = zone;
      word = 0;
    } else if (word == NLX_NET_MARKER) {
      if (!take_word(&bytes, &net))
        return index_end::net_marker_without_number;
      word = 0;
    }
    nodes->push_back(listed_node{zone, net, word});
  }
  return bytes.empty() ? index_end::clean : index_end::odd_byte;
}
