#include "nodelist/edition.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "nodelist/crc16.h"

namespace {

TEST(NodelistCrc, CoversTheSecondLineUpToCtrlZ) {
  const std::string body = "Zone,1,x\r\n,2,y\r\n";
  const std::uint16_t crc = crc16_update(0, body);
  EXPECT_EQ(nodelist_crc(";A header : 00000\r\n" + body), crc);
  EXPECT_EQ(nodelist_crc(";A other header\r\n" + body + "\x1A" + "after the end"), crc);
  EXPECT_EQ(nodelist_crc(";A header\n" + body), crc);  // LF ends the first line too
  EXPECT_EQ(nodelist_crc(";A header only"), 0);
  EXPECT_NE(nodelist_crc(";A header\r\n" + body + " "), crc);
  // In pieces, the first line in the first: the same.
  EXPECT_EQ(nodelist_crc(text_pieces{";A header\r\nZone,1,x\r\n", ",2,y\r\n", "\x1A,3\r\n"}), crc);
  EXPECT_EQ(nodelist_crc(text_pieces{"", ";A header\r\n", body}), crc);
}

TEST(EditionHeader, ReadsDateDayNumberAndCrc) {
  struct header_case {
    std::string_view line;
    bool dated;
    int year;
    int day_of_year;
    int day_number;
    bool has_crc;
    unsigned crc;
  };
  const header_case cases[] = {
      {";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 22045", true, 2026, 2,
       2, true, 22045},
      {";A FidoNet Nodelist for Friday, November 27, 2015 -- Day number 331 : 09723", true, 2015,
       331, 331, true, 9723},
      // The network's name varies or is missing; case does not matter.
      {";A Nodelist for Thursday, December 31, 2020 -- Day number 366 : 0", true, 2020, 366, 366,
       true, 0},
      {";A AmigaNet NODELIST FOR Monday, March 1, 2027 -- Day number 060 : 65535", true, 2027, 60,
       60, true, 65535},
      // Only "Day number nnn : ddddd" carries a CRC: the date still counts.
      {";A FidoNet Nodelist for Saturday, February 29, 2028 : 1", true, 2028, 60, 60, false, 0},
      {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009", true, 2026, 9, 9, false,
       0},
      // Leap years: 2000 is one (divisible by 400), 2100 is none.
      {";A FidoNet Nodelist for Tuesday, February 29, 2000 -- Day number 060 : 7", true, 2000, 60,
       60, true, 7},
      {";A FidoNet Nodelist for Friday, December 31, 2000 -- Day number 366 : 7", true, 2000, 366,
       366, true, 7},
      {";A FidoNet Nodelist for Monday, February 29, 2100 -- Day number 060 : 7", false, 0, 0, 0,
       true, 7},
      {";A FidoNet Nodelist for Monday, March 1, 2100 -- Day number 060 : 7", true, 2100, 60, 60,
       true, 7},
      // The day number as the line states it, up to 366, even where the
      // date says another day.
      {";A FidoNet Nodelist for Friday, December 31, 2027 -- Day number 366 : 7", true, 2027, 365,
       366, true, 7},
      {";A FidoNet Nodelist for Friday, December 31, 2027 -- Day number 367 : 7", true, 2027, 365,
       365, true, 7},
      // Day number 000 is none: the day of the year stands in for it.
      {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 000 : 5", true, 2026, 9, 9,
       true, 5},
      // Editions of day 100 and up.
      {";A FidoNet Nodelist for Friday, April 10, 2026 -- Day number 100 : 5", true, 2026, 100, 100,
       true, 5},
      // A byte-order mark is no part of the line: first_line drops it.
      {first_line("\xEF\xBB\xBF;A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 "
                  ": 22045\r\n"),
       true, 2026, 2, 2, true, 22045},
      // No date that can be read.
      {";A FidoNet Nodelist for Someday, Smarch 9, 2026 -- Day number 9 : 123", false, 0, 0, 0,
       true, 123},
      {";A FidoNet Nodelist for Friday, February 29, 2026 : 123", false, 0, 0, 0, false, 0},
      {"; Net 102 segment, updated 2026-01-02 12:30", false, 0, 0, 0, false, 0},
      {";A FidoNet Nodelist for Friday, January 32, 2026", false, 0, 0, 0, false, 0},
      {";S a comment", false, 0, 0, 0, false, 0},
      {"Zone,1,Somewhere : 123", false, 0, 0, 0, false, 0},
      {"", false, 0, 0, 0, false, 0},
  };
  for (const header_case& c : cases) {
    const edition_header h = read_edition_header(c.line);
    EXPECT_EQ(h.dated, c.dated) << c.line;
    EXPECT_EQ(h.has_crc, c.has_crc) << c.line;
    if (c.dated) {
      EXPECT_EQ(h.year, c.year) << c.line;
      EXPECT_EQ(h.day_of_year, c.day_of_year) << c.line;
      EXPECT_EQ(h.day_number, c.day_number) << c.line;
    }
    if (c.has_crc) {
      EXPECT_EQ(h.crc, c.crc) << c.line;
    }
  }
}

// "Day number nnn :" followed by anything but a number from 0 to 65535:
// a CRC that cannot be read, not a list without one.
TEST(EditionHeader, MalformedCrcField) {
  for (std::string_view line : {
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 65536",
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 99999",
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 12x",
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : abcde",
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : -1",
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 123456",
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 :",
       }) {
    const edition_header h = read_edition_header(line);
    EXPECT_TRUE(h.crc_malformed) << line;
    EXPECT_FALSE(h.has_crc) << line;
    EXPECT_TRUE(h.dated) << line;
  }
  const edition_header trailing = read_edition_header(
      ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 00123  ");
  EXPECT_TRUE(trailing.has_crc);
  EXPECT_EQ(trailing.crc, 123);
}

// A first line in the distribution form whose CRC cannot be read: not
// checked, and said so.  Lines of other forms carry no CRC to read.
TEST(EditionHeader, CrcThatCannotBeRead) {
  struct unreadable_case {
    std::string_view line;
    bool unreadable;
  };
  const unreadable_case cases[] = {
      {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 0009 : 12345", true},
      {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 ; 12345", true},
      {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009", true},
      {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number : 12345", true},
      {";A FidoNet Nodelist for Friday, January 9, 2026 : 12345", true},
      {";A FidoNet Nodelist for Friday, January 9, 2026 :12345  ", true},
      {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 12345", false},
      {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 99999", false},
      {"; Net 102 segment, updated 2026-01-02 12:30", false},
      {";A private list", false},
      {";A private list : ", false},
      {"", false},
  };
  for (const unreadable_case& c : cases)
    EXPECT_EQ(read_edition_header(c.line).crc_unreadable, c.unreadable) << c.line;
}

TEST(EditionHeader, PublicationDateInMessages) {
  const edition_header h =
      read_edition_header(";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 1");
  EXPECT_EQ(publication_date(&h), "January 2, 2026");
  const edition_header leap =
      read_edition_header(";A Nodelist for Tuesday, February 29, 2000 -- Day number 060 : 1");
  EXPECT_EQ(publication_date(&leap), "February 29, 2000");
  const edition_header none = read_edition_header(";A private list");
  EXPECT_EQ(publication_date(&none), "");
}

TEST(EditionHeader, DayTwoOf2026IsNewerThanDay360Of2025) {
  const edition_header day_360 = read_edition_header(
      ";A FidoNet Nodelist for Friday, December 26, 2025 -- Day number 360 : 1");
  const edition_header day_002 =
      read_edition_header(";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 1");
  ASSERT_TRUE(day_360.dated && day_002.dated);
  EXPECT_TRUE(published_after(&day_002, &day_360));
  EXPECT_FALSE(published_after(&day_360, &day_002));
  EXPECT_FALSE(published_after(&day_002, &day_002));
}

TEST(FirstLine, WithoutItsLineEnd) {
  EXPECT_EQ(first_line(";A one\r\n;A two\r\n"), ";A one");
  EXPECT_EQ(first_line(";A one\r\r\nZone,1"), ";A one");
  EXPECT_EQ(first_line(";A one\n"), ";A one");
  EXPECT_EQ(first_line(";A one"), ";A one");
  EXPECT_EQ(first_line(""), "");
  EXPECT_EQ(first_line("\xEF\xBB\xBF;A one\r\n"), ";A one");
  EXPECT_EQ(first_line(text_pieces{"\xEF\xBB", "\xBF;A one\r\n"}), ";A one");
}

}  // namespace
