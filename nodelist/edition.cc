#include "nodelist/edition.h"

#include <cstddef>

#include "host/ascii.h"
#include "host/text.h"
#include "nodelist/crc16.h"

namespace {

constexpr std::string_view MONTHS[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

constexpr int DAYS_BEFORE_MONTH[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void skip_blanks(std::string_view* s) {
  *s = trim_leading_blanks(*s);
}

// Takes up to max_digits decimal digits from the front of *s.
bool take_number(std::string_view* s, std::size_t max_digits, int* value) {
  std::size_t n = 0;
  int v = 0;
  while (n < s->size() && n < max_digits && is_digit((*s)[n]))
    v = v * 10 + ((*s)[n++] - '0');
  if (n == 0)
    return false;
  s->remove_prefix(n);
  *value = v;
  return true;
}

// Where text holds word, without regard to case; npos when it does not.
std::size_t find_ignoring_case(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (equal_ignoring_case(text.substr(i, word.size()), word))
      return i;
  return std::string_view::npos;
}

// "Friday, January 2, 2026": the weekday is not checked, the rest is.
bool read_date(std::string_view s, edition_header* h) {
  const std::size_t comma = s.find(',');
  if (comma == std::string_view::npos)
    return false;
  s.remove_prefix(comma + 1);
  skip_blanks(&s);
  int month = 0;
  for (int m = 0; m < 12 && month == 0; ++m) {
    const std::string_view name = MONTHS[m];
    if (s.size() > name.size() && equal_ignoring_case(s.substr(0, name.size()), name))
      month = m + 1;
  }
  if (month == 0)
    return false;
  s.remove_prefix(MONTHS[month - 1].size());
  skip_blanks(&s);
  int day = 0;
  int year = 0;
  if (!take_number(&s, 2, &day) || s.empty() || s.front() != ',')
    return false;
  s.remove_prefix(1);
  skip_blanks(&s);
  if (!take_number(&s, 4, &year) || year < 1980)
    return false;
  static constexpr int MONTH_DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day < 1 || day > MONTH_DAYS[month - 1] || (month == 2 && day == 29 && !is_leap_year(year)))
    return false;
  h->year = year;
  h->month = month;
  h->day = day;
  h->day_of_year = DAYS_BEFORE_MONTH[month - 1] + day + (month > 2 && is_leap_year(year) ? 1 : 0);
  h->dated = true;
  return true;
}

// The CRC of the form "... -- Day number nnn : ddddd": 1 to 5 digits, up
// to 65535, and nothing else up to the end of the line.  Anything else
// after "Day number nnn :" is a malformed CRC; a line without that form
// (a colon in a comment's clock time, say) carries none.
// True when the line ends in " : digits" (the colon after a blank, so
// that a clock time such as "12:30" is no CRC field).
bool ends_in_colon_number(std::string_view line) {
  std::string_view s = trim_trailing_blanks(line);
  const std::size_t digits_at = s.find_last_not_of("0123456789");
  if (digits_at == std::string_view::npos || digits_at + 1 == s.size())
    return false;
  s = trim_trailing_blanks(s.substr(0, digits_at + 1));
  return s.size() >= 2 && s.back() == ':' && is_blank(s[s.size() - 2]);
}

void read_crc(std::string_view line, edition_header* h) {
  constexpr std::string_view DAY_NUMBER = "Day number";
  const std::size_t at = find_ignoring_case(line, DAY_NUMBER);
  if (at == std::string_view::npos) {
    h->crc_unreadable = ends_in_colon_number(line);
    return;
  }
  std::string_view s = line.substr(at + DAY_NUMBER.size());
  skip_blanks(&s);
  int day = 0;
  if (!take_number(&s, 3, &day)) {
    h->crc_unreadable = true;
    return;
  }
  skip_blanks(&s);
  if (s.empty() || s.front() != ':') {
    h->crc_unreadable = true;
    return;
  }
  s.remove_prefix(1);
  skip_blanks(&s);
  s = trim_trailing_blanks(s);
  int value = 0;
  if (!take_number(&s, 5, &value) || !s.empty() || value > 0xFFFF) {
    h->crc_malformed = true;
    return;
  }
  h->crc = static_cast<std::uint16_t>(value);
  h->has_crc = true;
}

}  // namespace

std::string_view first_line(std::string_view text) {
  text = without_bom(text);
  std::string_view line = text.substr(0, text.find('\n'));
  while (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return line;
}

std::string first_line(const text_pieces& text) {
  std::string line;
  for (std::string_view piece : text) {
    const std::size_t newline = piece.find('\n');
    line += piece.substr(0, newline);
    if (newline != std::string_view::npos)
      break;
  }
  return std::string(first_line(std::string_view(line)));
}

edition_header read_edition_header(std::string_view line) {
  edition_header h;
  if (line.empty() || line.front() != ';')
    return h;
  read_crc(line, &h);
  constexpr std::string_view NODELIST_FOR = "Nodelist for ";
  const std::size_t at = find_ignoring_case(line, NODELIST_FOR);
  if (at == std::string_view::npos || !read_date(line.substr(at + NODELIST_FOR.size()), &h))
    return h;
  h.day_number = h.day_of_year;
  constexpr std::string_view DAY_NUMBER = "Day number";
  const std::size_t day_at = find_ignoring_case(line, DAY_NUMBER);
  if (day_at != std::string_view::npos) {
    std::string_view s = line.substr(day_at + DAY_NUMBER.size());
    skip_blanks(&s);
    int day = 0;
    if (take_number(&s, 3, &day) && day >= 1 && day <= 366)
      h.day_number = day;
  }
  return h;
}

bool published_after(const edition_header* a, const edition_header* b) {
  return a->year != b->year ? a->year > b->year : a->day_of_year > b->day_of_year;
}

std::string edition_named(std::string_view name, const edition_header* h) {
  return h->dated ? std::string(name) + " of " + publication_date(h) : std::string(name);
}

std::string publication_date(const edition_header* h) {
  if (!h->dated)
    return "";
  return std::string(MONTHS[h->month - 1]) + " " + std::to_string(h->day) + ", " +
         std::to_string(h->year);
}

std::uint16_t nodelist_crc(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline == std::string_view::npos)
    return 0;
  text.remove_prefix(newline + 1);
  std::size_t end = 0;
  return crc16_up_to_ctrl_z(0, text, &end);
}

std::uint16_t nodelist_crc(const text_pieces& text) {
  nodelist_crc_pass pass;
  for (std::string_view piece : text) {
    add_to_nodelist_crc(&pass, piece);
    if (pass.ended)
      break;
  }
  return pass.crc;
}

void add_to_nodelist_crc(nodelist_crc_pass* pass, std::string_view piece) {
  pass->end_in_piece = std::string_view::npos;
  if (pass->ended)
    return;
  std::size_t skipped = 0;
  if (!pass->past_first_line) {
    const std::size_t newline = piece.find('\n');
    pass->first_line += piece.substr(0, newline);
    if (newline == std::string_view::npos)
      return;
    piece.remove_prefix(newline + 1);
    skipped = newline + 1;
    pass->past_first_line = true;
  }
  std::size_t end = 0;
  pass->crc = crc16_up_to_ctrl_z(pass->crc, piece, &end);
  if (end != std::string_view::npos) {
    pass->ended = true;
    pass->end_in_piece = skipped + end;
  }
}
