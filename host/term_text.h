// Output of text that other sites wrote (job file names, commands,
// nodelist fields).
//
// A job file comes from a remote site, so what it names may hold escape
// sequences.  On a terminal every control character is shown as '?', as ls
// does: the C0 controls and DEL (bytes 0x00-0x1F, 0x7F), the C1 controls
// in their UTF-8 form (C2 80 to C2 9F), and the bytes 0x80-0x9F that are
// not part of well-formed UTF-8, which an 8-bit terminal takes as C1
// controls (0x9B is CSI).  Other well-formed UTF-8 and every other byte
// pass unchanged, whatever the locale.  Into a file or a pipe the bytes
// pass unchanged.
#ifndef HOST_TERM_TEXT_H
#define HOST_TERM_TEXT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// True when the stream's descriptor is a terminal.
bool stream_is_terminal(std::FILE* stream);

// The character that text begins with, as the terminal masking sees it:
// its length in bytes (1 to 4; 0 for an empty text) and whether it is
// shown as one '?'.  A well-formed UTF-8 sequence is one character; any
// other byte is a character of its own.
struct term_char {
  std::size_t length;
  bool masked;
};
term_char first_term_char(std::string_view text);

// Writes text to the stream, each control character as '?' when the stream
// is a terminal.
void put_untrusted_text(std::FILE* stream, std::string_view text);

// Writes text to the stream with each control character as '?' whatever
// the stream: for diagnostics, which go to a terminal, a log or a mail
// alike and are never data for another program.
void put_masked_text(std::FILE* stream, std::string_view text);

// The text as put_masked_text shows it, for a caller that writes a whole
// line at once.
std::string masked_text(std::string_view text);

#endif
