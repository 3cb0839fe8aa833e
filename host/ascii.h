// ASCII case rules, as DOS applied them to names and the nodelist to its
// keywords: only the letters A-Z and a-z have a case; every other byte,
// 8-bit ones too, stands for itself whatever the locale.
#ifndef HOST_ASCII_H
#define HOST_ASCII_H

#include <string_view>

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when a and b hold the same text without regard to ASCII case.
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i]))
      return false;
  return true;
}

#endif
