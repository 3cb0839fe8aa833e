#include "nodelist/nodediff.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The old edition in two pieces, as an edition made by a diff is held.
const text_pieces OLD = {
    ";A old edition\r\n"  // 1
    "Zone,1\r\n",         // 2
    ",1\r\n"              // 3
    ",2\r\n"              // 4
    ",3\r\n"              // 5
    "\x1A",
};

std::string joined(const text_pieces& pieces) {
  std::string text;
  for (std::string_view piece : pieces)
    text += piece;
  return text;
}

TEST(Nodediff, AddsCopiesAndDeletesLines) {
  const std::string diff =
      ";A old edition\r\n"
      "D1\r\n"  // the old first line
      "A1\r\n"
      ";A new edition\r\n"
      "C2\r\n"  // Zone,1 and ,1
      "D1\r\n"  // ,2
      "a2\r\n"  // lower case is a command too
      ",4\r\n"
      ",5\r\n"
      "C1\r\n"  // ,3
      "\x1A";
  ASSERT_TRUE(nodediff_fits(diff, OLD));
  text_pieces result;
  std::string error;
  ASSERT_TRUE(apply_nodediff("NODEDIFF.009", diff, OLD, &result, &error)) << error;
  EXPECT_EQ(joined(result), ";A new edition\r\nZone,1\r\n,1\r\n,4\r\n,5\r\n,3\r\n");

  // The next week's diff applies to those pieces in turn.
  const std::string next = ";A new edition\r\nD1\r\nA1\r\n;A newer edition\r\nC2\r\nD2\r\nC1\r\n";
  ASSERT_TRUE(nodediff_fits(next, result));
  text_pieces newer;
  ASSERT_TRUE(apply_nodediff("NODEDIFF.016", next, result, &newer, &error)) << error;
  EXPECT_EQ(joined(newer), ";A newer edition\r\nZone,1\r\n,1\r\n,3\r\n");
}

// What a diff says of the edition it makes, before it is applied; the
// count of a command may have any number of digits.
TEST(Nodediff, TellsTheFirstLineOfItsResult) {
  struct result_case {
    std::string diff;
    std::string first;
  };
  const result_case cases[] = {
      {";A old\r\nD1\r\nA1\r\n;A new\r\nC4\r\n", ";A new"},
      {";A old\r\nD0001\r\nA0\r\nA2\r\n;A new\r\n,5\r\n", ";A new"},
      {";A old\r\nC1\r\nD3\r\n", ";A old"},
      {";A old\r\n\r\nd1\r\na1\r\n;A new\x1A", ";A new"},
      {";A old\r\nD1\r\n", ""},
      {";A old\r\nD1\r\nA1\r\n", ""},
      {";A old\r\nX1\r\n", ""},
      {"", ""},
  };
  for (const result_case& c : cases)
    EXPECT_EQ(nodediff_result_first_line(c.diff), c.first) << c.diff;
}

// Counts of several digits, over 999: lines taken and left in thousands,
// a trailing blank line after the last command.
TEST(Nodediff, CountsOfManyDigits) {
  std::string old = ";A old\r\n";
  for (int n = 1; n <= 1500; ++n)
    old += "," + std::to_string(n) + "\r\n";
  const std::string diff = ";A old\r\nD1\r\nA1\r\n;A new\r\nC1000\r\nD499\r\nC0001\r\n\r\n";
  text_pieces result;
  std::string error;
  ASSERT_TRUE(apply_nodediff("NODEDIFF.009", diff, {old}, &result, &error)) << error;
  std::string expected = ";A new\r\n";
  for (int n = 1; n <= 1000; ++n)
    expected += "," + std::to_string(n) + "\r\n";
  expected += ",1500\r\n";
  EXPECT_EQ(joined(result), expected);
  // One line too many, in the thousands: refused, with the count as given.
  EXPECT_FALSE(apply_nodediff("NODEDIFF.009", ";A old\r\nC1502\r\n", {old}, &result, &error));
  EXPECT_EQ(error, "NODEDIFF.009:2: C1502 goes past the end of the old edition");
}

TEST(Nodediff, FitsOnlyTheEditionOfItsFirstLine) {
  EXPECT_TRUE(nodediff_fits(";A old edition\r\nC5\r\n", OLD));
  EXPECT_TRUE(nodediff_fits(";A old edition\nC5\n", OLD));  // line ends aside
  EXPECT_FALSE(nodediff_fits(";A older edition\r\nC5\r\n", OLD));
  EXPECT_FALSE(nodediff_fits(";A old edition \r\nC5\r\n", OLD));
  EXPECT_FALSE(nodediff_fits("", OLD));
  EXPECT_TRUE(nodediff_fits(";A x\r\n", text_pieces{"", ";A x\r\n,1\r\n"}));
}

TEST(Nodediff, RefusesDiffsThatDoNotFitTheLines) {
  struct bad_diff {
    std::string_view commands;  // after the first line
    std::string_view error;
  };
  const bad_diff cases[] = {
      {"C6\r\n", "NODEDIFF.009:2: C6 goes past the end of the old edition"},
      {"D2\r\nD4\r\n", "NODEDIFF.009:3: D4 goes past the end of the old edition"},
      {"C4\r\n", "NODEDIFF.009: ends before the end of the old edition (line 5)"},
      {"C5\r\nA2\r\nZone,2\r\n", "NODEDIFF.009:3: A2 adds more lines than the nodediff holds"},
      {"C5\r\nX1\r\n", "NODEDIFF.009:3: not a nodediff command (A, C or D and a count)"},
      {"C 5\r\n", "NODEDIFF.009:2: not a nodediff command (A, C or D and a count)"},
      {"C\r\n", "NODEDIFF.009:2: not a nodediff command (A, C or D and a count)"},
      {",1,Zone\r\n", "NODEDIFF.009:2: not a nodediff command (A, C or D and a count)"},
  };
  for (const bad_diff& c : cases) {
    text_pieces result;
    std::string error;
    const std::string diff = ";A old edition\r\n" + std::string(c.commands);
    EXPECT_FALSE(apply_nodediff("NODEDIFF.009", diff, OLD, &result, &error)) << c.commands;
    EXPECT_EQ(error, c.error);
  }
}

// Line ends made CR LF, the network's form, where a line ends in LF
// alone; a CR at the end of one piece and its LF at the start of the next
// are one CR LF.
TEST(Nodediff, LineEndsMadeCrLf) {
  struct line_end_case {
    text_pieces text;
    bool bare;
    std::string cr_lf;
  };
  const line_end_case cases[] = {
      {{";x\r\n", "Zone,1\r\n"}, false, ";x\r\nZone,1\r\n"},
      {{";x\n", "Zone,1\r\n"}, true, ";x\r\nZone,1\r\n"},
      {{";x\r", "\nZone,1\n"}, true, ";x\r\nZone,1\r\n"},
      {{";x\r", "\nZone,1\r\n"}, false, ";x\r\nZone,1\r\n"},
      {{"", "\n", "\n"}, true, "\r\n\r\n"},
      {{";x\r\r\n,1"}, false, ";x\r\r\n,1"},  // CR CR LF stays, as does a last line
      {{}, false, ""},
  };
  for (const line_end_case& c : cases) {
    const std::string shown = ::testing::PrintToString(joined(c.text));
    EXPECT_EQ(has_bare_line_feed(c.text), c.bare) << shown;
    EXPECT_EQ(with_cr_lf_line_ends(c.text), c.cr_lf) << shown;
  }
}

}  // namespace
