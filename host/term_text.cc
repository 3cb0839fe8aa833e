#include "host/term_text.h"

#include "host/utf8.h"

namespace {

constexpr unsigned char DEL = 0x7F;
constexpr unsigned char C1_FIRST = 0x80;
constexpr unsigned char C1_LAST = 0x9F;
constexpr unsigned char UTF8_C1_LEAD = 0xC2;  // C2 80 to C2 9F: U+0080 to U+009F

// The bytes a C1 control is sent as on an 8-bit terminal.
constexpr bool is_c1_byte(unsigned char c) {
  return c >= C1_FIRST && c <= C1_LAST;
}

}  // namespace

term_char first_term_char(std::string_view text) {
  if (text.empty())
    return {0, false};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < C1_FIRST)
    return {1, lead < 0x20 || lead == DEL};
  const std::size_t length = utf8_char_length(text);
  if (length == 0)
    return {1, is_c1_byte(lead)};
  return {length, lead == UTF8_C1_LEAD && is_c1_byte(static_cast<unsigned char>(text[1]))};
}

void put_untrusted_text(std::FILE* stream, std::string_view text) {
  if (!stream_is_terminal(stream)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  put_masked_text(stream, text);
}

std::string masked_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const term_char c = first_term_char(text);
    if (c.masked)
      shown += '?';
    else
      shown.append(text.substr(0, c.length));
    text.remove_prefix(c.length);
  }
  return shown;
}

void put_masked_text(std::FILE* stream, std::string_view text) {
  // Gathered into one piece per buffer: a terminal stream is unbuffered,
  // and each write to it is a system call.
  char shown[256];
  std::size_t used = 0;
  while (!text.empty()) {
    const term_char c = first_term_char(text);
    if (used + c.length > sizeof shown) {
      std::fwrite(shown, 1, used, stream);
      used = 0;
    }
    if (c.masked) {
      shown[used++] = '?';
    } else {
      for (std::size_t i = 0; i < c.length; ++i)
        shown[used++] = text[i];
    }
    text.remove_prefix(c.length);
  }
  std::fwrite(shown, 1, used, stream);
}
