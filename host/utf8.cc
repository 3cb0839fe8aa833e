#include "host/utf8.h"

namespace {

constexpr bool in_range(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

constexpr unsigned char DEL = 0x7F;
constexpr unsigned char C1_UTF8_LEAD = 0xC2;  // U+0080 to U+009F are C2 80 to C2 9F
constexpr unsigned char C1_FIRST_TRAIL = 0x80;
constexpr unsigned char C1_LAST_TRAIL = 0x9F;

void add_escape(std::string* out, unsigned char code) {
  constexpr char HEX[] = "0123456789abcdef";
  *out += "\\u00";
  *out += HEX[code >> 4];
  *out += HEX[code & 0xF];
}

}  // namespace

std::size_t utf8_char_length(std::string_view text) {
  if (text.empty())
    return 0;
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0)
      second_low = 0xA0;  // no overlong forms
    else if (lead == 0xED)
      second_high = 0x9F;  // no surrogates
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0)
      second_low = 0x90;
    else if (lead == 0xF4)
      second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || !in_range(byte(1), second_low, second_high))
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!in_range(byte(i), 0x80, 0xBF))
      return 0;
  return length;
}

std::string utf8_with_replacements(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = utf8_char_length(text);
    if (length == 0) {
      out += REPLACEMENT;
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

std::string json_with_controls_escaped(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto c = static_cast<unsigned char>(json[i]);
    if (c == DEL) {
      add_escape(&out, c);
    } else if (c == C1_UTF8_LEAD && i + 1 < json.size() &&
               in_range(static_cast<unsigned char>(json[i + 1]), C1_FIRST_TRAIL, C1_LAST_TRAIL)) {
      add_escape(&out, static_cast<unsigned char>(json[++i]));
    } else {
      out += json[i];
    }
  }
  return out;
}
