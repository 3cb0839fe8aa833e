#include "nodelist/entry_reader.h"

#include <bit>

#if defined(__SSE2__)
#include <immintrin.h>  // SSE2 always; AVX2 only in the functions that ask for it
#endif

#include "host/ascii.h"
#include "host/cpu_features.h"
#include "host/text.h"
#include "nlx/nlx_format.h"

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
  nodelist_keyword id;
  entry_kind kind;
  std::string_view name;  // how messages call the entry
  int level;
};

constexpr keyword_entry KEYWORDS[] = {
    {"Zone", nodelist_keyword::zone, entry_kind::zone, "Zone", ZONE_LEVEL},
    {"Region", nodelist_keyword::region, entry_kind::net, "Region", REGION_LEVEL},
    {"Host", nodelist_keyword::host, entry_kind::net, "Host", HOST_LEVEL},
    {"Hub", nodelist_keyword::hub, entry_kind::node, "Hub", NODE_LEVEL},
    {"Pvt", nodelist_keyword::pvt, entry_kind::node, "Pvt", NODE_LEVEL},
    {"Hold", nodelist_keyword::hold, entry_kind::node, "Hold", NODE_LEVEL},
    {"Down", nodelist_keyword::down, entry_kind::node, "Down", NODE_LEVEL},
    {"", nodelist_keyword::node, entry_kind::node, "node", NODE_LEVEL},
    {"Boss", nodelist_keyword::boss, entry_kind::boss, "Boss", NODE_LEVEL},
    {"Point", nodelist_keyword::point, entry_kind::point, "Point", NODE_LEVEL},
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

void skip_line(nodelist_reader* reader, line_fault fault, std::string_view what) {
  if (reader->skipped == nullptr)
    return;
  skipped_line skipped;
  skipped.line = reader->line;
  skipped.fault = fault;
  skipped.message.assign(reader->file_name);
  skipped.message += ':';
  skipped.message += std::to_string(reader->line);
  skipped.message += ": ";
  skipped.message += what;
  reader->skipped->push_back(std::move(skipped));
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
// A refused Zone, Region or Host line also starts leaving out the entries
// below it (a line refused while that goes on can only widen it).
bool refuse_number(nodelist_reader* reader, number_check check, const keyword_entry* entry,
                   std::string_view field) {
  if (check == number_check::ok)
    return false;
  if (reader->skipped != nullptr || entry->level < NODE_LEVEL) {
    std::string what(entry->name);
    line_fault fault = line_fault::missing_number;
    switch (check) {
      case number_check::ok:
        break;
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
    if (entry->level < NODE_LEVEL && reader->in_zone) {
      what += DROP_NOTES[entry->level];
      if (reader->dropping == 0 || entry->level < reader->dropping)
        reader->dropping = entry->level;
    }
    skip_line(reader, fault, what);
  }
  return true;
}

// Point lists are not indexed: a Boss line, a Point line, and the entries
// of a Boss section.  A Boss section lasts until the next Zone, Region or
// Host line, which belongs to the nodelist proper again.
bool is_point_entry(nodelist_reader* reader, const keyword_entry* entry) {
  switch (entry->kind) {
    case entry_kind::boss:
      reader->in_points = true;
      return true;
    case entry_kind::point:
      return true;
    case entry_kind::zone:
    case entry_kind::net:
      reader->in_points = false;
      return false;
    case entry_kind::node:
      return reader->in_points;
  }
  return false;
}

// The role of an entry whose number was read: listed, or refused where it
// stands (before the first Zone line, or a node number that is a marker).
entry_role place_entry(nodelist_reader* reader, const keyword_entry* entry, std::uint16_t number) {
  if (entry->kind == entry_kind::zone) {
    reader->in_zone = true;
    return entry_role::listed;
  }
  if (!reader->in_zone) {
    skip_line(reader, line_fault::before_first_zone,
              std::string(entry->name) + " entry before the first Zone line");
    return entry_role::refused;
  }
  // A node word of 0xFFFE or 0xFFFF would be read back as a marker.
  if (entry->kind == entry_kind::node && number >= NLX_NET_MARKER) {
    skip_line(reader, line_fault::node_is_marker,
              std::string(entry->name) + " number " + std::to_string(number) +
                  " cannot be indexed (65534 and 65535 are index markers)");
    return entry_role::refused;
  }
  return entry_role::listed;
}

// Reads one line (without its line end) into *entry; false for an empty
// line or a comment.
bool read_line(nodelist_reader* reader, std::string_view line, nodelist_entry* entry) {
  line = trim_blanks(line);
  if (line.empty() || line.front() == ';')
    return false;
  entry->line = reader->line;
  entry->text = line;
  entry->number = 0;

  const std::size_t first_comma = line.find(',');
  const std::string_view keyword = trim_blanks(line.substr(0, first_comma));
  const keyword_entry* k = find_keyword(keyword);
  if (k == nullptr) {
    skip_line(reader, line_fault::unknown_keyword,
              "unknown keyword \"" + shown_field(keyword) + "\"");
    entry->role = entry_role::refused;
    return true;
  }
  entry->keyword = k->id;
  if (is_point_entry(reader, k)) {
    entry->role = entry_role::point;
    return true;
  }

  const std::string_view number_field = entry_number_field(line);
  std::uint16_t number = 0;
  if (refuse_number(reader, read_number(number_field, &number), k, number_field)) {
    entry->role = entry_role::refused;
    return true;
  }
  if (reader->dropping != 0) {
    if (k->level <= reader->dropping) {
      reader->dropping = 0;
    } else if (k->kind != entry_kind::node || number < NLX_NET_MARKER) {
      ++reader->dropped;
      entry->role = entry_role::refused;
      return true;
    }
    // else a node that cannot be indexed anyway: reported as such below
  }
  entry->number = number;
  entry->role = place_entry(reader, k, number);
  return true;
}

// Keeps a part of a line that goes on in the next piece: as a view while
// its parts follow one another in memory, else copied into partial.
void keep_run_on(nodelist_reader* reader, std::string_view part) {
  if (part.empty())
    return;
  std::string_view& run_on = reader->run_on;
  if (reader->partial.empty() && (run_on.empty() || run_on.data() + run_on.size() == part.data())) {
    run_on = run_on.empty() ? part : std::string_view(run_on.data(), run_on.size() + part.size());
    return;
  }
  if (!run_on.empty()) {
    reader->partial.assign(run_on);
    run_on = {};
  }
  reader->partial += part;
}

bool has_run_on(const nodelist_reader* reader) {
  return !reader->run_on.empty() || !reader->partial.empty();
}

// The line whose start keep_run_on kept, with its last part (empty at
// the end of the text).
std::string_view finish_run_on(nodelist_reader* reader, std::string_view last) {
  keep_run_on(reader, last);
  if (!reader->run_on.empty()) {
    const std::string_view line = reader->run_on;
    reader->run_on = {};
    return line;
  }
  reader->whole.swap(reader->partial);  // each keeps its buffer for the next line
  reader->partial.clear();
  return reader->whole;
}

// The next line of the text, without its line end; false at the end.
bool next_line(nodelist_reader* reader, std::string_view* line) {
  for (;;) {
    if (!reader->rest.empty()) {
      const std::size_t end = reader->rest.find('\n');
      if (end == std::string_view::npos) {
        keep_run_on(reader, reader->rest);  // the line goes on in the next piece
        reader->rest = {};
        continue;
      }
      *line = reader->rest.substr(0, end);
      reader->rest.remove_prefix(end + 1);
      if (has_run_on(reader))
        *line = finish_run_on(reader, *line);
      return true;
    }
    std::string_view piece;
    bool have_piece = false;
    if (!reader->ended) {
      if (reader->next_piece < reader->pieces->size()) {
        piece = (*reader->pieces)[reader->next_piece++];
        have_piece = true;
      } else if (reader->more != nullptr) {
        // The source may put the next piece where this one was: what the
        // line has so far is copied first.
        if (!reader->pieces_stay && !reader->run_on.empty()) {
          reader->partial.assign(reader->run_on);
          reader->run_on = {};
        }
        bool ends = false;
        have_piece = reader->more(reader->source, &piece, &ends);
        if (have_piece) {
          reader->rest = piece;  // the source looked for the Ctrl-Z
          reader->ended = ends;
          continue;
        }
      }
    }
    if (!have_piece) {
      reader->ended = true;
      if (!has_run_on(reader))
        return false;
      *line = finish_run_on(reader, {});
      return true;
    }
    // A Ctrl-Z byte ends the file, as DOS text files do.
    const std::size_t ctrl_z = piece.find(CTRL_Z);
    if (ctrl_z != std::string_view::npos) {
      piece = piece.substr(0, ctrl_z);
      reader->ended = true;
    }
    reader->rest = piece;
  }
}

// --- passing over ordinary lines ---------------------------------------------

constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

// The first line feed in text[0, n) that is followed by a byte other than
// a comma (the end of the last ordinary line before a line of another
// kind), and how many line feeds come before it; NOT_FOUND when there is
// none before the text's last byte.
std::size_t find_line_end_scalar(const char* text, std::size_t n, std::size_t from,
                                 unsigned long* newlines) {
  for (std::size_t i = from; i + 1 < n; ++i) {
    if (text[i] != '\n')
      continue;
    if (text[i + 1] != ',')
      return i;
    ++*newlines;
  }
  return NOT_FOUND;
}

#if defined(__SSE2__)

std::size_t find_line_end_sse2(const char* text, std::size_t n, unsigned long* newlines) {
  const __m128i nl = _mm_set1_epi8('\n');
  const __m128i comma = _mm_set1_epi8(',');
  std::size_t i = 0;
  for (; i + 17 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, nl)));
    const auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, comma)));
    const unsigned hits = ends & ~commas;
    if (hits != 0) {
      const int at = std::countr_zero(hits);
      *newlines += static_cast<unsigned long>(std::popcount(ends & ((1U << at) - 1)));
      return i + static_cast<std::size_t>(at);
    }
    *newlines += static_cast<unsigned long>(std::popcount(ends));
  }
  return find_line_end_scalar(text, n, i, newlines);
}

[[gnu::target("avx2,popcnt,bmi")]] std::size_t find_line_end_avx2(const char* text, std::size_t n,
                                                                  unsigned long* newlines) {
  const __m256i nl = _mm256_set1_epi8('\n');
  const __m256i comma = _mm256_set1_epi8(',');
  std::size_t i = 0;
  unsigned long count = 0;
  for (; i + 33 <= n; i += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 1));
    const auto ends = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, nl)));
    const auto commas = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(next, comma)));
    const unsigned hits = ends & ~commas;
    if (hits != 0) {
      const int at = std::countr_zero(hits);
      count += static_cast<unsigned long>(std::popcount(ends & ((1U << at) - 1)));
      *newlines += count;
      return i + static_cast<std::size_t>(at);
    }
    count += static_cast<unsigned long>(std::popcount(ends));
  }
  *newlines += count;
  return find_line_end_scalar(text, n, i, newlines);
}

[[gnu::target("avx512f,avx512bw,popcnt,bmi")]] std::size_t find_line_end_avx512(
    const char* text, std::size_t n, unsigned long* newlines) {
  const __m512i nl = _mm512_set1_epi8('\n');
  const __m512i comma = _mm512_set1_epi8(',');
  std::size_t i = 0;
  unsigned long count = 0;
  for (; i + 65 <= n; i += 64) {
    const std::uint64_t ends = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(text + i), nl);
    const std::uint64_t commas = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(text + i + 1), comma);
    const std::uint64_t hits = ends & ~commas;
    if (hits != 0) {
      const int at = std::countr_zero(hits);
      count += static_cast<unsigned long>(std::popcount(ends & ((std::uint64_t{1} << at) - 1)));
      *newlines += count;
      return i + static_cast<std::size_t>(at);
    }
    count += static_cast<unsigned long>(std::popcount(ends));
  }
  *newlines += count;
  return find_line_end_scalar(text, n, i, newlines);
}

bool avx512_available() {
  static const bool available = cpu_has(cpu_feature::avx512f) && cpu_has(cpu_feature::avx512bw) &&
                                cpu_has(cpu_feature::popcnt) && cpu_has(cpu_feature::bmi);
  return available;
}

bool avx2_available() {
  static const bool available =
      cpu_has(cpu_feature::avx2) && cpu_has(cpu_feature::popcnt) && cpu_has(cpu_feature::bmi);
  return available;
}

#endif

std::size_t find_line_end(const char* text, std::size_t n, unsigned long* newlines) {
#if defined(__SSE2__)
  if (avx512_available())
    return find_line_end_avx512(text, n, newlines);
  if (avx2_available())
    return find_line_end_avx2(text, n, newlines);
  return find_line_end_sse2(text, n, newlines);
#else
  return find_line_end_scalar(text, n, 0, newlines);
#endif
}

}  // namespace

std::string_view line_scan_kernel() {
#if defined(__SSE2__)
  if (avx512_available())
    return "avx512";
  if (avx2_available())
    return "avx2";
  return "sse2";
#else
  return "scalar";
#endif
}

bool read_entry_number(std::string_view field, std::uint16_t* number) {
  return read_number(field, number) == number_check::ok;
}

std::string_view entry_number_field(std::string_view text) {
  const std::size_t first_comma = text.find(',');
  if (first_comma == std::string_view::npos)
    return {};
  const std::string_view rest = text.substr(first_comma + 1);
  return trim_blanks(rest.substr(0, rest.find(',')));
}

void start_nodelist_reader(nodelist_reader* reader, std::string_view file_name,
                           const std::vector<std::string_view>* pieces) {
  std::vector<skipped_line>* skipped = reader->skipped;
  bool (*more)(void*, std::string_view*, bool*) = reader->more;
  const bool pieces_stay = reader->pieces_stay;
  void* source = reader->source;
  *reader = nodelist_reader{};
  reader->file_name = file_name;
  reader->pieces = pieces;
  reader->skipped = skipped;
  reader->more = more;
  reader->pieces_stay = pieces_stay;
  reader->source = source;
}

bool next_nodelist_entry(nodelist_reader* reader, nodelist_entry* entry) {
  std::string_view line;
  while (next_line(reader, &line)) {
    while (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);  // CR LF, and CR CR LF as some converters leave it
    ++reader->line;
    if (reader->line == 1)
      line = without_bom(line);  // an editor's byte-order mark is no part of the line
    if (read_line(reader, line, entry))
      return true;
  }
  return false;
}

void skip_ordinary_lines(nodelist_reader* reader) {
  const std::string_view rest = reader->rest;
  if (has_run_on(reader) || rest.empty() || rest.front() != ',')
    return;
  unsigned long newlines = 0;
  const std::size_t end = find_line_end(rest.data(), rest.size(), &newlines);
  if (end != NOT_FOUND) {
    // Up to the line of another kind that follows the line feed at end.
    reader->line += newlines + 1;
    reader->rest.remove_prefix(end + 1);
    return;
  }
  // Ordinary lines to the piece's end: those that end in it are passed
  // over; the one that runs on into the next piece is read.  The scan
  // counted every line feed but one in the piece's last byte.
  const std::size_t last = rest.rfind('\n');
  if (last == std::string_view::npos)
    return;
  reader->line += newlines + (last + 1 == rest.size() ? 1 : 0);
  reader->rest.remove_prefix(last + 1);
}
