// Output of text that other sites wrote (job file names, commands).
//
// A job file comes from a remote site, so what it names may hold escape
// sequences.  On a terminal every control character (0x00-0x1F, 0x7F) is
// shown as '?', as ls does; into a file or a pipe the bytes pass unchanged.
#ifndef HOST_TERM_TEXT_H
#define HOST_TERM_TEXT_H

#include <cstdio>
#include <string_view>

// True when the stream's descriptor is a terminal.
bool stream_is_terminal(std::FILE* stream);

// True for the bytes that are shown as '?' on a terminal.
constexpr bool is_control_byte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// Writes text to the stream, its control bytes as '?' when the stream is
// a terminal.
void put_untrusted_text(std::FILE* stream, std::string_view text);

#endif
