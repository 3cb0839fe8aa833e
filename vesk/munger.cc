// Spool name munging.
//
// The spool names a file after the site it was made for, but only the
// first few characters of the site name survive in the UUCP name, and no
// one says how many.  So the search tries both configured site names at
// every length from 8 down to 1, longest first, and the first hit decides
// which site the name belongs to.  A site name shorter than the length
// tried is padded with '-' up to that length before it is compared.

#include "vesk/munger.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include "host/ascii.h"
#include "host/term_text.h"

namespace {

// A site key is the site name followed by hyphens, cut to its length.
constexpr char KEY_FILL = '-';
constexpr std::size_t LONGEST_KEY = 8;
constexpr std::size_t SITE_CHARS = 7;    // kept of a site name
constexpr std::size_t PREFIX_CHARS = 2;  // "D.", "X." or "C."
constexpr std::size_t TAIL_CHARS = 6;    // end of the rest that is weighed
// The tail weighs six characters (1 to 32), but the case digit keeps
// only five bits of the sum: the sixth character from the end never shows.
constexpr unsigned CASE_DIGIT_MASK = 0x1F;
// Case digit, '.', prefix letter and the terminating zero take four bytes
// of the result area; the rest gets what is left.
constexpr std::size_t RESULT_SIZE = 256;
constexpr std::size_t REST_CHARS = RESULT_SIZE - 4;

constexpr std::string_view CASE_DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr const char* BOGUS_NAME = "BOGUS";
constexpr const char* MUNGE_ERROR_NAME = "MUNGE_ER";

// Every DOS name handed out lies here until the next munge.
char munge_result[RESULT_SIZE];

// Only 'a' to 'z' count: bytes from 0x80 up are left alone whatever the
// locale says, since the spool treats them as plain bytes.
constexpr bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}

// Length of text, but no more than limit: names may be longer than the
// buffers they are copied into.
std::size_t bounded_length(const char* text, std::size_t limit) {
  std::size_t len = 0;
  while (len < limit && text[len] != '\0')
    ++len;
  return len;
}

// The part of a UUCP name after its two prefix characters; empty for a
// name of two characters or fewer.
const char* after_prefix(const char* uucp_name) {
  const std::size_t len = bounded_length(uucp_name, PREFIX_CHARS);
  return uucp_name + len;
}

bool has_spool_prefix(const char* uucp_name) {
  const char letter = ascii_upper(uucp_name[0]);
  if (letter != 'D' && letter != 'X' && letter != 'C')
    return false;
  return uucp_name[1] == '.';
}

// True when text starts with the site key of length len: the site name's
// first len characters, padded with hyphens to len when the name is
// shorter.  The key is compared where it stands, never built: only its
// first LONGEST_KEY characters can matter.  A text shorter than len fails
// at its terminating zero, which no key holds.
bool starts_with_site_key(const char* text, const char* site_name, std::size_t len) {
  bool in_name = true;
  for (std::size_t i = 0; i < len; ++i) {
    char key = KEY_FILL;
    if (in_name && site_name[i] != '\0')
      key = site_name[i];
    else
      in_name = false;
    if (text[i] != key)
      return false;
  }
  return true;
}

// The site name whose key matches the start of text at the greatest
// length, remotename first at each length; nullptr when none does.
const char* choose_site_name(const char* text, const char* remotename, const char* ourname) {
  for (std::size_t len = LONGEST_KEY; len > 0; --len) {
    if (starts_with_site_key(text, remotename, len))
      return remotename;
    if (starts_with_site_key(text, ourname, len))
      return ourname;
  }
  return nullptr;
}

// The UUCP name comes from a remote site's job file, so it may hold
// terminal controls; the site names are the operator's own.
void warn_no_match(const char* uucp_name, const char* remotename, const char* ourname) {
  std::fputs("**WARNING**  TAMBRE_MUNGER(", stderr);
  put_untrusted_text(stderr, uucp_name);
  std::fprintf(stderr, ",%s,%s) - NO MATCH FOUND TO MUNGE!", remotename, ourname);
}

std::size_t common_length(const char* a, const char* b) {
  std::size_t i = 0;
  while (a[i] != '\0' && a[i] == b[i])
    ++i;
  return i;
}

// Sum of pow2(d) over the lower-case characters of the tail, d counted
// from the tail's end.  Read before anything is raised to upper case.
unsigned case_value(const char* tail, std::size_t tail_len) {
  unsigned value = 0;
  for (std::size_t d = 0; d < tail_len; ++d) {
    const std::int16_t weight = pow2(static_cast<std::int16_t>(d));
    if (is_lower(tail[tail_len - 1 - d]))
      value += static_cast<unsigned>(weight);
  }
  return value;
}

}  // namespace

const char* TAMBRE_MUNGER(const char* uucp_name, const char* remotename, const char* ourname) {
  const char* chosen = choose_site_name(after_prefix(uucp_name), remotename, ourname);
  if (chosen == nullptr) {
    warn_no_match(uucp_name, remotename, ourname);
    return MUNGE_ERROR_NAME;
  }
  // munge163 cuts its site name, so it gets a copy; only the first seven
  // characters matter to it, so a longer name is cut here already (to one
  // more, which munge163 then cuts).
  char site_copy[SITE_CHARS + 2];
  const std::size_t len = bounded_length(chosen, SITE_CHARS + 1);
  std::memcpy(site_copy, chosen, len);
  site_copy[len] = '\0';
  return munge163(site_copy, uucp_name);
}

const char* munge163(char* site_name, const char* uucp_name) {
  if (!has_spool_prefix(uucp_name))
    return BOGUS_NAME;
  // The result is written over the result area: a name that lies there
  // (an earlier result munged again) is read from a copy.
  char own_copy[RESULT_SIZE];
  if (std::less_equal<>{}(munge_result, uucp_name) &&
      std::less<>{}(uucp_name, munge_result + RESULT_SIZE)) {
    std::memcpy(own_copy, munge_result, RESULT_SIZE);
    uucp_name = own_copy + (uucp_name - munge_result);
  }
  if (bounded_length(site_name, SITE_CHARS + 1) > SITE_CHARS)
    site_name[SITE_CHARS] = '\0';

  const char* site_part = uucp_name + PREFIX_CHARS;
  const char* rest_start = site_part + common_length(site_name, site_part);

  // A rest longer than REST_CHARS cannot arise from a name of 254
  // characters; should a caller pass a longer one, its end is dropped so
  // that the result still fits.  The rest is read where it stands in the
  // UUCP name, which nothing changes meanwhile.
  const std::size_t rest_len = bounded_length(rest_start, REST_CHARS);

  const std::size_t tail_len = rest_len < TAIL_CHARS ? rest_len : TAIL_CHARS;
  const unsigned value = case_value(rest_start + rest_len - tail_len, tail_len);

  std::size_t n = 0;
  munge_result[n++] = CASE_DIGITS[value & CASE_DIGIT_MASK];
  for (std::size_t i = 0; i < rest_len; ++i)
    munge_result[n++] = ascii_upper(rest_start[i]);
  munge_result[n++] = '.';
  munge_result[n++] = ascii_upper(uucp_name[0]);
  munge_result[n] = '\0';
  return munge_result;
}

std::int16_t pow2(std::int16_t k) {
  constexpr std::int16_t POWERS[] = {1, 2, 4, 8, 16, 32, 64, 128};
  // Compared unsigned, so a negative k is out of range too.
  const auto index = static_cast<std::uint16_t>(k);
  if (index > 7) {
    std::fputs("Out of range in function'munge163/pow2()'\n", stderr);
    std::fputs("        --THIS SHOULD NEVER HAPPEN--\n", stderr);
    std::exit(1);
  }
  return POWERS[index];
}
