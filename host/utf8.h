// UTF-8 as Unicode defines it well-formed: no overlong forms, no
// surrogates, nothing above U+10FFFF.  Text from remote sites (job files,
// directory names) is bytes; this tells which of them form characters.
#ifndef HOST_UTF8_H
#define HOST_UTF8_H

#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 character that text begins with: 1
// for an ASCII byte, 2 to 4 for a longer sequence, 0 when the first byte
// starts none (or text is empty).
std::size_t utf8_char_length(std::string_view text);

// text with every byte that is not part of a well-formed character
// replaced by U+FFFD, one for each such byte.
std::string utf8_with_replacements(std::string_view text);

// JSON text (as a JSON library writes it, strings already well-formed
// UTF-8 with the controls below U+0020 escaped) with DEL and the C1
// controls (U+0080 to U+009F) escaped too, in the same form (\u007f,
// \u009b): a script that shows a string on a terminal would hand them to
// it (U+009B is the one-character CSI).  They can only stand inside
// strings, and in well-formed UTF-8 a C2 byte always starts a character.
// The one escaping of every JSON line the tools write.
std::string json_with_controls_escaped(std::string_view json);

#endif
