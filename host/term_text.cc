#include "host/term_text.h"

#include <unistd.h>

bool stream_is_terminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

void put_untrusted_text(std::FILE* stream, std::string_view text) {
  if (!stream_is_terminal(stream)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    std::fputc(is_control_byte(byte) ? '?' : byte, stream);
  }
}
