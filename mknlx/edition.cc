#include "mknlx/edition.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>  // carry-less multiplication, only in the functions that ask for it
#endif

#include "host/ascii.h"
#include "host/text.h"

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
  h->day_of_year = DAYS_BEFORE_MONTH[month - 1] + day + (month > 2 && is_leap_year(year) ? 1 : 0);
  h->dated = true;
  return true;
}

// The CRC of the form "... -- Day number nnn : ddddd": 1 to 5 digits, up
// to 65535, and nothing else up to the end of the line.  Anything else
// after "Day number nnn :" is a malformed CRC; a line without that form
// (a colon in a comment's clock time, say) carries none.
void read_crc(std::string_view line, edition_header* h) {
  constexpr std::string_view DAY_NUMBER = "Day number";
  const std::size_t at = find_ignoring_case(line, DAY_NUMBER);
  if (at == std::string_view::npos)
    return;
  std::string_view s = line.substr(at + DAY_NUMBER.size());
  skip_blanks(&s);
  int day = 0;
  if (!take_number(&s, 3, &day))
    return;
  skip_blanks(&s);
  if (s.empty() || s.front() != ':')
    return;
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

// Slicing by 16: CRC_TABLES[k][x] is the CRC of the byte x followed by k
// zero bytes, so that 16 bytes are taken with 16 independent lookups
// instead of a chain of 16.  Row 0 is the usual one-byte table.
constexpr std::size_t SLICES = 16;

using crc_tables = std::array<std::array<std::uint16_t, 256>, SLICES>;

constexpr crc_tables make_crc_tables() {
  crc_tables t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
    t[0][i] = static_cast<std::uint16_t>(crc);
  }
  for (std::size_t k = 1; k < SLICES; ++k)
    for (unsigned i = 0; i < 256; ++i) {
      const unsigned prev = t[k - 1][i];
      t[k][i] = static_cast<std::uint16_t>(((prev << 8) & 0xFFFF) ^ t[0][prev >> 8]);
    }
  return t;
}

constexpr crc_tables CRC_TABLES = make_crc_tables();

}  // namespace

std::string_view first_line(std::string_view text) {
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

namespace {

// Bytes one at a time through the sliced tables.  The CRC is linear: the
// state before a stretch of bytes only changes its first two bytes, and
// each byte's share of the result depends only on how many bytes follow it.
std::uint16_t crc16_tables(std::uint16_t crc, const unsigned char* p, std::size_t left) {
  unsigned c = crc;
  while (left >= SLICES) {
    unsigned next =
        CRC_TABLES[SLICES - 1][p[0] ^ (c >> 8)] ^ CRC_TABLES[SLICES - 2][p[1] ^ (c & 0xFF)];
    for (std::size_t i = 2; i < SLICES; ++i)
      next ^= CRC_TABLES[SLICES - 1 - i][p[i]];
    c = next;
    p += SLICES;
    left -= SLICES;
  }
  for (; left > 0; --left, ++p)
    c = ((c << 8) & 0xFFFF) ^ CRC_TABLES[0][((c >> 8) ^ *p) & 0xFF];
  return static_cast<std::uint16_t>(c);
}

#if defined(__x86_64__)

// x^n mod P for the CRC's polynomial P = x^16 + 0x1021.
constexpr std::uint64_t x_power_mod(unsigned n) {
  unsigned r = 1;
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if ((r & 0x10000) != 0)
      r ^= 0x11021;
  }
  return r;
}

// Folding with carry-less multiplication.  The text, taken as a polynomial
// over GF(2) (first byte highest), is folded 128 bits at a time into a
// 128-bit value congruent to it modulo P: a block A followed by 128 bits
// more is A * x^128 = A_hi * x^192 + A_lo * x^128, and x^192 and x^128 may
// be replaced by their remainders (16 bits), which leaves products of 80
// bits.  The CRC of the text is then the CRC of those 16 bytes, followed by
// the bytes left over.  Four blocks are folded side by side, 512 bits
// apart.
[[gnu::target("pclmul,ssse3")]] __m128i fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x01), _mm_clmulepi64_si128(a, k, 0x10));
}

// The constants for folding by n bits: x^(n+64) mod P and x^n mod P,
// worked out when the program is compiled.
struct fold_constants {
  long long high_part;  // x^(n+64) mod P, for the block's high 64 bits
  long long low_part;   // x^n mod P, for its low 64 bits
};

constexpr fold_constants constants_for(unsigned n) {
  return fold_constants{static_cast<long long>(x_power_mod(n + 64)),
                        static_cast<long long>(x_power_mod(n))};
}

constexpr fold_constants FOLD_128 = constants_for(128);
constexpr fold_constants FOLD_256 = constants_for(256);
constexpr fold_constants FOLD_384 = constants_for(384);
constexpr fold_constants FOLD_512 = constants_for(512);

[[gnu::target("pclmul,ssse3")]] __m128i fold_by(fold_constants k) {
  return _mm_set_epi64x(k.low_part, k.high_part);
}

// Byte 0 of 16 goes to the top of the 128-bit value, and back.
[[gnu::target("pclmul,ssse3")]] __m128i reversed(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

[[gnu::target("pclmul,ssse3")]] __m128i load(const unsigned char* at) {
  return reversed(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

[[gnu::target("pclmul,ssse3")]] std::uint16_t crc16_clmul(std::uint16_t crc, const unsigned char* p,
                                                          std::size_t left) {
  // The CRC carried in is the same as those two bits XORed into the first
  // two bytes.
  __m128i x0 = _mm_xor_si128(load(p), _mm_set_epi64x(static_cast<long long>(crc) << 48, 0));
  __m128i x1 = load(p + 16);
  __m128i x2 = load(p + 32);
  __m128i x3 = load(p + 48);
  p += 64;
  left -= 64;
  const __m128i k512 = fold_by(FOLD_512);
  while (left >= 64) {
    x0 = _mm_xor_si128(fold(x0, k512), load(p));
    x1 = _mm_xor_si128(fold(x1, k512), load(p + 16));
    x2 = _mm_xor_si128(fold(x2, k512), load(p + 32));
    x3 = _mm_xor_si128(fold(x3, k512), load(p + 48));
    p += 64;
    left -= 64;
  }
  __m128i r = _mm_xor_si128(_mm_xor_si128(fold(x0, fold_by(FOLD_384)), fold(x1, fold_by(FOLD_256))),
                            _mm_xor_si128(fold(x2, fold_by(FOLD_128)), x3));
  const __m128i k128 = fold_by(FOLD_128);
  while (left >= 16) {
    r = _mm_xor_si128(fold(r, k128), load(p));
    p += 16;
    left -= 16;
  }
  unsigned char folded[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), reversed(r));
  return crc16_tables(crc16_tables(0, folded, sizeof folded), p, left);
}

bool clmul_available() {
  static const bool available =
      __builtin_cpu_supports("pclmul") != 0 && __builtin_cpu_supports("ssse3") != 0;
  return available;
}

#endif

}  // namespace

std::uint16_t crc16_update(std::uint16_t crc, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#if defined(__x86_64__)
  if (bytes.size() >= 128 && clmul_available())
    return crc16_clmul(crc, p, bytes.size());
#endif
  return crc16_tables(crc, p, bytes.size());
}

std::uint16_t nodelist_crc(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline == std::string_view::npos)
    return 0;
  text.remove_prefix(newline + 1);
  return crc16_update(0, before_ctrl_z(text));
}

std::uint16_t nodelist_crc(const text_pieces& text) {
  std::uint16_t crc = 0;
  bool past_first_line = false;
  for (std::string_view piece : text) {
    if (!past_first_line) {
      const std::size_t newline = piece.find('\n');
      if (newline == std::string_view::npos)
        continue;
      piece.remove_prefix(newline + 1);
      past_first_line = true;
    }
    const std::size_t end = piece.find(CTRL_Z);
    crc = crc16_update(crc, piece.substr(0, end));
    if (end != std::string_view::npos)
      break;
  }
  return crc;
}
