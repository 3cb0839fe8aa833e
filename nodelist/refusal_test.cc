#include "nodelist/refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(Refusal, TellsLinesThatEndInCrAlone) {
  struct cr_case {
    std::vector<std::string_view> pieces;
    bool cr_alone;
  };
  const cr_case cases[] = {
      {{";A list\rZone,1\r,2\r"}, true},
      {{";A list\r", "Zone,1\r"}, true},
      {{";A list\r\nZone,1\r\n"}, false},
      {{";A list\r\r\nZone,1\r\r\n"}, false},
      {{";A list\nZone,1\n"}, false},
      {{"Zone,1\r"}, false},  // one line, its end a CR
      {{"Zone,1\r\r"}, false},
      {{""}, false},
      {{"Zone,1\r\x1A\rmore\n"}, false},  // nothing after the Ctrl-Z counts
      {{"Zone,1\r\x1A", "\nmore"}, false},
      {{"Zone,1\r,2\r\x1A\n"}, true},
  };
  for (const cr_case& c : cases)
    EXPECT_EQ(lines_end_in_cr_alone(c.pieces), c.cr_alone)
        << ::testing::PrintToString(std::string(c.pieces[0]));
}

// The messages name the program that reads the list, whichever it is.
TEST(Refusal, MessagesNameTheProgramGiven) {
  EXPECT_TRUE(
      cr_alone_message("L", "nodeinfo").starts_with("L: lines end in CR alone; nodeinfo reads "));
  EXPECT_TRUE(
      no_zone_line_message("L", "mknlx").ends_with(" or packed in a way mknlx cannot read)"));
}

}  // namespace
