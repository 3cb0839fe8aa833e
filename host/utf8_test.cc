#include "host/utf8.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

constexpr std::string_view FFFD = "\xef\xbf\xbd";

TEST(Utf8, ReplacesEachByteOutsideWellFormedCharacters) {
  const std::string r(FFFD);
  const struct {
    const char* what;
    std::string_view text;
    std::string expected;
  } cases[] = {
      {"ASCII, controls included", std::string_view("rnews\x1b\0", 7),
       std::string("rnews\x1b\0", 7)},
      {"two-, three- and four-byte characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"Latin-1 bytes", "caf\xe9", "caf" + r},
      {"a cut sequence: each of its bytes", "\xe2\x82", r + r},
      {"a cut sequence before ASCII",
       "\xe2\x82"
       "A",
       r + r + "A"},
      {"overlong form", "\xc0\xaf", r + r},
      {"surrogate", "\xed\xa0\x80", r + r + r},
      {"above U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
      {"a lone continuation byte", "\x80x", r + "x"},
      {"U+FFFD itself passes", FFFD, std::string(FFFD)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8_with_replacements(c.text), c.expected) << c.what;
  EXPECT_EQ(utf8_char_length(""), 0U);
  EXPECT_EQ(utf8_char_length("\xf0\x9f\x98\x80x"), 4U);
}

}  // namespace
