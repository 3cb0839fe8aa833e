// The DOS name matcher and the directory search as every host runs them;
// dos_dir-posix_test.cc and dos_dir-win32_test.cc test what each host's
// directories add.
#include "host/dos_dir.h"

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/dos_dir_test_support.h"
#include "tests/test_support.h"

namespace {

TEST(DosNameMatches, ComparesAsDosDoes) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.X", "0N0001.X", true},
      {"*.X", "0n0001.x", true},
      {"*.X", "A.XQT", false},
      {"*.X", "A.XQ", false},
      {"*.X", "NOEXT", false},
      {"*.X", "X", false},
      {"*.X", "LONGUNIXNAME.X", true},
      {"*.X", "odd.name.X", true},
      {"*.XQT", "2A1B2.XQT", true},
      {"*.XQT", "2A1B2.X", false},
      {"*.XQT", "2A1B2.XQTS", false},
      // The DOS name of a base longer than 8 characters is its first 8.
      {"0XXXXXXA1234.D", "0XXXXXXA.D", true},
      {"0XXXXXXA1234.D", "0xxxxxxa.d", true},
      {"0XXXXXXA1234.D", "0XXXXXXA99.D", false},
      {"0XXXXXXA1234.D", "0XXXXXXA12.D", false},
      // ...and a Unix tool's long name that equals the whole pattern.
      {"0XXXXXXA1234.D", "0xxxxxxa1234.d", true},
      {"2A1B2.Dat", "2A1B2.DAT", true},
      {"2A1B2.Dat", "2a1b2.dat", true},
      {"2A1B2.Datum", "2A1B2.DAT", true},
      {"2A1B2.Dat", "2A1B2.DATA", false},
      {"2A1B2.Dat", "2A1B2.DA", false},
      {"2A1B2.D", "2A1B2.DAT", false},
      {"MUNGE_ERat", "MUNGE_ER", true},
      {"MUNGE_ERat", "MUNGE_ER.D", false},
      // "?" matches one character or the blank padding, "*" the rest.
      {"A?", "A", true},
      {"A?", "AB", true},
      {"A?", "ABC", false},
      {"?.D", "A.D", true},
      {"A*.D", "ABCDEFGH.D", true},
      {"A*Z.D", "ABC.D", true},
      {"*.*", "ANY.THG", true},
      {"2A.B.Dat", "2A.B.DAT", true},
      // A blank is a character like any other.
      {"0N0001.D", "0N0001 .D", false},
      {"*.X", "B.X ", false},
      {"A B.D", "a b.d", true},
      {"A .D", "A.D", false},
      // The extension is what follows the last dot, empty for "A.B.".
      {"A.B", "A.B.", false},
      {"A.B.", "A.B.", true},
      {"ABC", "ABC.", true},
      {"ABC.", "ABC", true},
      {"2A1B2.Dat", "2A1B2.DAT.", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST_F(DirectorySearch, AGivenNameFindsTheFileWithItsSize) {
  write_file("2A1B2.D", std::string(850, 'x'));
  write_file("0xxxxxxa.d", "12345");
  write_file("3long1234567.dat", "123");
  dos_find_record r;
  ASSERT_TRUE(dos_find_first("2a1b2.d", &r));
  EXPECT_STREQ(r.name, "2A1B2.D");
  EXPECT_EQ(r.size, 850U);
  // Windows would take "0XXXXXXA1234.D" for a long name of its own; the
  // DOS spool's 8.3 name is found by our rules, on every host.
  ASSERT_TRUE(dos_find_first("0XXXXXXA1234.D", &r));
  EXPECT_STREQ(r.name, "0xxxxxxa.d");
  EXPECT_EQ(r.size, 5U);
  ASSERT_TRUE(dos_find_first("3LONG1234567.Dat", &r));
  EXPECT_STREQ(r.name, "3long1234567.dat");
  EXPECT_FALSE(dos_find_first("2A1B2.Dat", &r));
  EXPECT_FALSE(dos_find_first("", &r));
  ASSERT_TRUE(dos_find_first("2A1B?.*", &r));
  EXPECT_STREQ(r.name, "2A1B2.D");
}

TEST_F(DirectorySearch, ALookupInsideAScanLeavesTheScanAlone) {
  for (const char* name : {"1.X", "2.X", "3.X", "DATA.D"})
    write_file(name, "");
  std::set<std::string> scanned;
  dos_find_record scan;
  for (bool more = dos_find_first("*.X", &scan); more; more = dos_find_next(&scan)) {
    scanned.insert(scan.name);
    dos_find_record lookup;
    EXPECT_TRUE(dos_find_first("DATA.D", &lookup));
    EXPECT_FALSE(dos_find_first("GONE.D", &lookup));
  }
  EXPECT_EQ(scanned, (std::set<std::string>{"1.X", "2.X", "3.X"}));
}

// A directory of upper-case 8.3 names only, as a DOS spool holds them,
// is looked up without its index table; every lookup must still find
// what the matcher finds, and see files come and go.
TEST_F(DirectorySearch, ASpoolOfDosNamesFindsWhatTheMatcherFinds) {
  const char* names[] = {"0N0001.D", "0N0001.X", "0A0001.DAT", "A.B.C", "12345678.ABC"};
  for (const char* name : names)
    write_file(name, "12");
  const char* patterns[] = {"0N0001.D",  "0n0001.d", "0N0001.Dat", "0A0001.DAT",   "0A0001.Dat",
                            "0A0001.DA", "A.B.C",    "A.B",        "12345678.ABC", "12345678.AB",
                            "0N0002.D",  "0N0001",   "0N0001."};
  for (const char* pattern : patterns) {
    std::string expected;
    for (const char* name : names) {
      if (dos_name_matches(pattern, name)) {
        expected = name;
        break;
      }
    }
    dos_find_record r;
    const bool found = dos_find_first(pattern, &r);
    EXPECT_EQ(found ? std::string(r.name) : std::string(), expected) << pattern;
    if (found) {
      EXPECT_EQ(r.size, 2U) << pattern;
      EXPECT_FALSE(dos_find_next(&r)) << pattern;
    }
  }
  dos_find_record r;
  std::remove("0N0001.D");
  EXPECT_FALSE(dos_find_first("0N0001.D", &r));
  write_file("0N0009.D", "123");
  ASSERT_TRUE(dos_find_first("0N0009.D", &r));
  EXPECT_EQ(r.size, 3U);
}

TEST_F(DirectorySearch, AWildcardInAGivenNameFindsTheFirstMatch) {
  write_file("AB1.D", "1");
  dos_find_record r;
  ASSERT_TRUE(dos_find_first("AB?.D", &r));
  EXPECT_STREQ(r.name, "AB1.D");
  EXPECT_FALSE(dos_find_first("AC?.D", &r));
}

}  // namespace
