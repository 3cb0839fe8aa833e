#include "mknlx/nodelist.h"

#include <algorithm>
#include <cstdio>

#include "host/ascii.h"
#include "host/text.h"

namespace {

// What a nodelist keyword makes of its entry.
enum class entry_kind {
  zone,   // zone marker and number
  net,    // Region or Host: net marker and number
  node,   // Hub, Pvt, Hold, Down or an ordinary node: one node word
  boss,   // starts a point section (the boss's points follow)
  point,  // a point of some boss; the index has no points
};

// Where an entry stands in the nodelist's tree.  A refused line of one of
// the first three levels takes the entries below it along, up to the next
// good line of its level or above.
enum level { ZONE_LEVEL = 1, REGION_LEVEL = 2, HOST_LEVEL = 3, NODE_LEVEL = 4 };

struct keyword_entry {
  std::string_view keyword;
  entry_kind kind;
  std::string_view name;  // how messages call the entry
  int level;
};

constexpr keyword_entry KEYWORDS[] = {
    {"Zone", entry_kind::zone, "Zone", ZONE_LEVEL},
    {"Region", entry_kind::net, "Region", REGION_LEVEL},
    {"Host", entry_kind::net, "Host", HOST_LEVEL},
    {"Hub", entry_kind::node, "Hub", NODE_LEVEL},
    {"Pvt", entry_kind::node, "Pvt", NODE_LEVEL},
    {"Hold", entry_kind::node, "Hold", NODE_LEVEL},
    {"Down", entry_kind::node, "Down", NODE_LEVEL},
    {"", entry_kind::node, "node", NODE_LEVEL},
    {"Boss", entry_kind::boss, "Boss", NODE_LEVEL},
    {"Point", entry_kind::point, "Point", NODE_LEVEL},
};

// What the message of a refused line adds for each level.
constexpr std::string_view DROP_NOTES[] = {
    "",
    "; the entries below it are left out up to the next Zone line",
    "; the entries below it are left out up to the next Zone or Region line",
    "; the entries below it are left out up to the next Zone, Region or Host line",
};

// Longest stretch of a bad field that a message repeats.
constexpr std::size_t SHOWN_FIELD_MAX = 32;

// Per-file compiling state.
struct file_state {
  std::string_view file_name;
  unsigned long line = 0;
  bool in_zone = false;    // a Zone line has been compiled in this file
  bool in_points = false;  // inside a Boss section, until Zone/Region/Host
  // The level of a refused line whose entries are being left out, or 0.
  int dropping = 0;
  std::string partial;  // a line that runs on into the next piece
  nodelist_index* index = nullptr;
};

// Real nodelists spell keywords "Zone", "Host"...; any case is accepted.
const keyword_entry* find_keyword(std::string_view keyword) {
  for (const keyword_entry& k : KEYWORDS)
    if (equal_ignoring_case(k.keyword, keyword))
      return &k;
  return nullptr;
}

// A field as a message repeats it: long fields cut short.  Its bytes are
// masked where the message is shown.
std::string shown_field(std::string_view field) {
  std::string shown(field.substr(0, SHOWN_FIELD_MAX));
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
    if (!is_digit(c))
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
// A refused Zone, Region or Host line also starts leaving out the entries
// below it (a line refused while that goes on can only widen it).
bool refuse_number(file_state* state, number_check check, const keyword_entry* entry,
                   std::string_view field) {
  std::string what(entry->name);
  line_fault fault = line_fault::missing_number;
  switch (check) {
    case number_check::ok:
      return false;
    case number_check::missing:
      what += " entry without a number";
      break;
    case number_check::not_decimal:
      what += " number \"" + shown_field(field) + "\" is not a decimal number";
      fault = line_fault::bad_number;
      break;
    case number_check::too_large:
      what += " number " + shown_field(field) + " is above 65535";
      fault = line_fault::number_too_large;
      break;
  }
  if (entry->level < NODE_LEVEL && state->in_zone) {
    what += DROP_NOTES[entry->level];
    if (state->dropping == 0 || entry->level < state->dropping)
      state->dropping = entry->level;
  }
  skip_line(state, fault, what);
  return true;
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
  if (state->dropping != 0) {
    if (entry->level <= state->dropping) {
      state->dropping = 0;
    } else if (entry->kind != entry_kind::node || number < NLX_NET_MARKER) {
      ++state->index->dropped;
      return;
    }
    // else a node that cannot be indexed anyway: reported as such below
  }
  compile_entry(state, entry, number);
}

}  // namespace

namespace {

// Compiles the lines of one piece of a file; false when a Ctrl-Z in it
// ended the file.
void compile_text_line(file_state* state, std::string_view line) {
  while (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);  // CR LF, and CR CR LF as some converters leave it
  ++state->line;
  compile_line(state, line);
}

bool compile_piece(file_state* state, std::string_view text) {
  // A Ctrl-Z byte ends the file, as DOS text files do.
  const std::size_t ctrl_z = text.find(CTRL_Z);
  const bool ends = ctrl_z != std::string_view::npos;
  text = text.substr(0, ctrl_z);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      state->partial += text;  // the line goes on in the next piece
      break;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (state->partial.empty()) {
      compile_text_line(state, line);
    } else {
      state->partial += line;
      const std::string whole = std::move(state->partial);
      state->partial.clear();
      compile_text_line(state, whole);
    }
  }
  return !ends;
}

}  // namespace

void compile_nodelist(std::string_view file_name, const std::vector<std::string_view>& pieces,
                      nodelist_index* index) {
  file_state state;
  state.file_name = file_name;
  state.index = index;
  for (std::string_view piece : pieces)
    if (!compile_piece(&state, piece))
      break;
  if (!state.partial.empty())
    compile_text_line(&state, state.partial);
}

void compile_nodelist(std::string_view file_name, std::string_view text, nodelist_index* index) {
  compile_nodelist(file_name, std::vector<std::string_view>{text}, index);
}

bool lines_end_in_cr_alone(const std::vector<std::string_view>& pieces) {
  bool cr_inside = false;  // a CR with text after it
  bool cr_last = false;    // the text so far ends in a CR
  for (std::string_view piece : pieces) {
    const std::string_view text = before_ctrl_z(piece);
    for (char c : text) {
      if (c == '\n')
        return false;
      if (cr_last && c != '\r')
        cr_inside = true;
      cr_last = c == '\r';
    }
    if (text.size() < piece.size())
      break;
  }
  return cr_inside;
}

std::vector<std::uint16_t> ordered_index_words(const nodelist_index* index) {
  std::vector<zone_block> blocks = index->blocks;
  // Stable, so blocks of the same zone number keep the order they were compiled in.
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
    // Low byte first on any host: 0x0102 becomes 02 01.
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  return bytes;
}
