// Text as DOS and the nodelist write it: the Ctrl-Z byte that ends a text
// file, decimal digits, and blanks (space and tab) around fields.  Bytes
// stand for themselves whatever the locale.
#ifndef HOST_TEXT_H
#define HOST_TEXT_H

#include <string_view>

// The end-of-file byte of a DOS text file: nothing after it is text.
constexpr char CTRL_Z = '\x1A';

// The text before the first Ctrl-Z, or all of it.
constexpr std::string_view before_ctrl_z(std::string_view text) {
  return text.substr(0, text.find(CTRL_Z));
}

// The UTF-8 byte-order mark that some editors put before a text's first
// line; it is no part of the line.
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

constexpr std::string_view without_bom(std::string_view text) {
  return text.starts_with(UTF8_BOM) ? text.substr(UTF8_BOM.size()) : text;
}

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// True for a text of one or more decimal digits and nothing else.
constexpr bool is_all_digits(std::string_view s) {
  if (s.empty())
    return false;
  for (char c : s)
    if (!is_digit(c))
      return false;
  return true;
}

constexpr std::string_view trim_leading_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front()))
    s.remove_prefix(1);
  return s;
}

constexpr std::string_view trim_trailing_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.back()))
    s.remove_suffix(1);
  return s;
}

constexpr std::string_view trim_blanks(std::string_view s) {
  return trim_trailing_blanks(trim_leading_blanks(s));
}

#endif
