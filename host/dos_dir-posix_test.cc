// The POSIX form of the directory search: what else a POSIX directory
// holds (dot files, directories, FIFOs, links), and names as Unix tools
// write them, in either case and with trailing dots or blanks.
#include "host/dos_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/dos_dir_test_support.h"
#include "tests/test_support.h"

namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

TEST_F(DirectorySearch, FindsNormalFilesOnly) {
  write_file("A.X", "C rnews\n");
  write_file("b.x", "");
  write_file("C.XQT", "");
  write_file(".HIDDEN.X", "");
  ASSERT_EQ(mkdir("DIR.X", 0755), 0);
  ASSERT_EQ(mkfifo("FIFO.X", 0644), 0);
  ASSERT_EQ(symlink("A.X", "LINK.X"), 0);
  ASSERT_EQ(symlink("NOWHERE", "DANGLING.X"), 0);
  ASSERT_EQ(symlink("DIR.X", "DIRLINK.X"), 0);
  EXPECT_EQ(all("*.X"), (std::set<std::string>{"A.X", "b.x", "LINK.X"}));
  EXPECT_EQ(all("*.X", dos_find_detail::name_only), all("*.X"));
  EXPECT_EQ(all("*.XQT"), (std::set<std::string>{"C.XQT"}));
}

TEST_F(DirectorySearch, NamesWithASlashNeverLeaveTheDirectory) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  write_file("sub/2A1B2.D", "x");
  write_file(dir_.path + "/../gwt-outside.D", "x");
  dos_find_record r;
  EXPECT_FALSE(dos_find_first("sub/2A1B2.D", &r));
  EXPECT_FALSE(dos_find_first("../gwt-outside.D", &r));
  EXPECT_FALSE(dos_find_first(("/" + dir_.path + "/sub/2A1B2.D").c_str(), &r));
  EXPECT_FALSE(dos_find_first("..", &r));
  unlink((dir_.path + "/../gwt-outside.D").c_str());
}

TEST_F(DirectorySearch, SeesFilesThatGoOrComeAfterTheDirectoryWasRead) {
  write_file("OLD.D", "");
  dos_find_record r;
  ASSERT_TRUE(dos_find_first("OLD.D", &r));
  unlink("OLD.D");
  EXPECT_FALSE(dos_find_first("OLD.D", &r));
  write_file("NEW.D", "ab");
  ASSERT_TRUE(dos_find_first("NEW.D", &r));
  EXPECT_EQ(r.size, 2U);
}

// A plain name is found through the directory's index, a name with
// wildcards by trying every entry; both must find exactly what the
// matcher says.
TEST_F(DirectorySearch, APlainNameFindsWhatTheMatcherMatches) {
  const char* names[] = {"A.B.", "0N0001 .D", "ABC", "X Y.D", "0xxxxxxa.d", "LONGBASENAME.DATA"};
  const char* patterns[] = {"A.B",
                            "A.B.",
                            "0N0001.D",
                            "ABC.",
                            "abc",
                            "X Y.D",
                            "0XXXXXXA1234.D",
                            "0XXXXXXA.DAT",
                            "LONGBASENAME.DATA",
                            "longbasename.dat",
                            "LONGBASE.DAT"};
  for (const char* name : names)
    write_file(name, "x");
  for (const char* pattern : patterns) {
    bool expected = false;
    for (const char* name : names)
      expected = expected || dos_name_matches(pattern, name);
    dos_find_record r;
    EXPECT_EQ(dos_find_first(pattern, &r), expected) << pattern;
  }
}

// Names that share keys: one name in two cases, a long name and the 8.3
// name DOS made of it, names without a dot, long names alike in their
// first twelve characters.  A plain name finds the first entry, in
// directory order, that the matcher matches.
TEST_F(DirectorySearch, APlainNameFindsTheFirstMatchInDirectoryOrder) {
  const char* names[] = {"abc.d",
                         "ABC.D",
                         "ABC",
                         "abc.",
                         "0xxxxxxa.d",
                         "0XXXXXXA1234.D",
                         "0xxxxxxa12.d",
                         "LONGBASENAME1.DAT",
                         "longbasename2.dat",
                         "LONGBASENAME1.DA",
                         "A.B.",
                         "a.b",
                         "12345678",
                         "123456789",
                         "X.Y Z",
                         "2A1B2.DAT",
                         "ABCDEFGH.JKLM",
                         "abcdefgh.jkl",
                         "ABCDEFGH.JKL"};
  for (const char* name : names)
    write_file(name, "x");
  const std::vector<std::string> order = [&] {
    std::vector<std::string> all_names;
    dos_find_record r;
    for (bool more = dos_find_first("*.*", &r); more; more = dos_find_next(&r))
      all_names.emplace_back(r.name);
    return all_names;
  }();
  ASSERT_EQ(order.size(), std::size(names));
  const char* patterns[] = {"ABC.D",
                            "abc.D",
                            "ABC",
                            "abc.",
                            "ABC.DAT",
                            "0XXXXXXA1234.D",
                            "0XXXXXXA.D",
                            "0xxxxxxa12.D",
                            "0XXXXXXA99.DXX",
                            "LONGBASENAME1.DAT",
                            "longbasename2.DAT",
                            "LONGBASENAME1.DA",
                            "LONGBASENAME3.DAT",
                            "LONGBASE.DAT",
                            "A.B",
                            "A.B.",
                            "12345678",
                            "12345678.",
                            "123456789",
                            "123456789.",
                            "X.Y Z",
                            "X.Y",
                            "2a1b2.Dat",
                            "2A1B2.Datum",
                            "2A1B2",
                            "ABCDEFGH.JKL",
                            "ABCDEFGH.JKLM",
                            "LONGBASENAME"};
  for (const char* pattern : patterns) {
    std::string expected;
    for (const std::string& name : order) {
      if (dos_name_matches(pattern, name)) {
        expected = name;
        break;
      }
    }
    dos_find_record r;
    const bool found = dos_find_first(pattern, &r);
    EXPECT_EQ(found ? std::string(r.name) : std::string(), expected) << pattern;
  }
}

// A name longer than twelve characters is not the name of its first
// twelve: with the long name, the short one in lower case and in upper
// case in the directory, in whatever order the directory holds them, the
// short name finds the first of its two spellings.
TEST_F(DirectorySearch, ALongNameDoesNotStandForItsFirstTwelveCharacters) {
  constexpr int GROUPS = 20;
  for (int g = 0; g < GROUPS; ++g) {
    const std::string base = "ABCDEF" + std::to_string(10 + g);
    for (const std::string& name : {base + ".JKLM", lower(base) + ".jkl", base + ".JKL"})
      write_file(name, "x");
  }
  std::vector<std::string> order;
  dos_find_record r;
  for (bool more = dos_find_first("*.*", &r); more; more = dos_find_next(&r))
    order.emplace_back(r.name);
  for (int g = 0; g < GROUPS; ++g) {
    const std::string pattern = "ABCDEF" + std::to_string(10 + g) + ".JKL";
    std::string expected;
    for (const std::string& name : order) {
      if (dos_name_matches(pattern, name)) {
        expected = name;
        break;
      }
    }
    ASSERT_TRUE(dos_find_first(pattern.c_str(), &r)) << pattern;
    EXPECT_EQ(r.name, expected) << pattern;
  }
}

TEST_F(DirectorySearch, ReportsSizesBeyond32Bits) {
  const int fd = open("BIG.D", O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 5'000'000'000LL), 0);
  close(fd);
  dos_find_record r;
  ASSERT_TRUE(dos_find_first("BIG.D", &r));
  EXPECT_EQ(r.size, 5'000'000'000ULL);
}

}  // namespace
