#include "host/term_text.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// The text as a terminal is shown it, character by character.
std::string as_shown(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const term_char c = first_term_char(text);
    shown += c.masked ? std::string("?") : std::string(text.substr(0, c.length));
    text.remove_prefix(c.length);
  }
  return shown;
}

TEST(TerminalText, MasksControlCharactersAndPassesOtherText) {
  const struct {
    const char* what;
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"plain ASCII", "rmail joe", "rmail joe"},
      {"C0 controls and DEL", "\x1b[2J\a\x7f\t", "?[2J???"},
      {"a NUL byte", std::string_view("a\0b", 3), "a?b"},
      {"lone C1 bytes, CSI among them",
       "\x9b"
       "31m\x80\x9f",
       "?31m??"},
      {"C1 controls in UTF-8, each one character",
       "\xc2\x9b"
       "31m\xc2\x80\xc2\x9f",
       "?31m??"},
      {"no-break space, the first UTF-8 form after C1", "\xc2\xa0", "\xc2\xa0"},
      {"two-, three- and four-byte UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"0x9B inside a well-formed sequence (U+26C4)", "\xe2\x9b\x84", "\xe2\x9b\x84"},
      {"a cut sequence leaves its C1-valued byte alone", "\xe2\x9b", "\xe2?"},
      {"a lead byte without its continuation",
       "\xc2"
       "A\xc2",
       "\xc2"
       "A\xc2"},
      {"overlong forms are not well-formed", "\xc0\x9b\xe0\x80\x9b", "\xc0?\xe0??"},
      {"surrogates are not well-formed", "\xed\xa0\x80", "\xed\xa0?"},
      {"nothing above U+10FFFF", "\xf4\x90\x80\x80", "\xf4???"},
      {"Latin-1 text passes", "caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(as_shown(c.text), c.shown) << c.what;
  EXPECT_EQ(first_term_char("").length, 0U);
}

}  // namespace
