// The Windows form of the directory search: FindFirstFileEx over the
// directory, normal files only (no directories, hidden or system files,
// devices), names matched with our own 8.3 rules.
#include "host/dos_dir.h"

#include <windows.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

class DirectorySearch : public testing::Test {
 protected:
  void SetUp() override { dos_dir_forget(); }
  void TearDown() override { dos_dir_forget(); }

  std::set<std::string> all(const char* pattern,
                            dos_find_detail detail = dos_find_detail::name_and_size) {
    std::set<std::string> found;
    dos_find_record r;
    for (bool more = dos_find_first(pattern, &r, detail); more; more = dos_find_next(&r))
      found.insert(r.name);
    return found;
  }

  temp_cwd cwd_;
};

void write_with_attributes(const char* name, DWORD attributes) {
  write_file(name, "C rnews\n");
  ASSERT_NE(SetFileAttributesA(name, attributes), 0) << name;
}

TEST_F(DirectorySearch, FindsNormalFilesOnly) {
  write_file("A.X", "C rnews\n");
  write_file("b.x", "");
  write_file("C.XQT", "");
  write_with_attributes("RO.X", FILE_ATTRIBUTE_READONLY);
  write_with_attributes("ARCHIVE.X", FILE_ATTRIBUTE_ARCHIVE);
  write_with_attributes("HIDDEN.X", FILE_ATTRIBUTE_HIDDEN);
  write_with_attributes("SYSTEM.X", FILE_ATTRIBUTE_SYSTEM);
  ASSERT_NE(CreateDirectoryW(L"DIR.X", nullptr), 0);
  const std::set<std::string> normal = {"A.X", "b.x", "RO.X", "ARCHIVE.X"};
  EXPECT_EQ(all("*.X"), normal);
  EXPECT_EQ(all("*.X", dos_find_detail::name_only), normal);
  EXPECT_EQ(all("*.XQT"), (std::set<std::string>{"C.XQT"}));
  dos_find_record r;
  for (const char* name : {"HIDDEN.X", "SYSTEM.X", "DIR.X", "hidden.x"})
    EXPECT_FALSE(dos_find_first(name, &r)) << name;
  // Nor when they arrive after the directory was read.
  write_with_attributes("LATE.D", FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(dos_find_first("LATE.D", &r));
  write_file("LATER.D", "12");
  ASSERT_TRUE(dos_find_first("LATER.D", &r));
  EXPECT_EQ(r.size, 2U);
  // Device names are no files of the directory.
  EXPECT_FALSE(dos_find_first("NUL", &r));
  EXPECT_FALSE(dos_find_first("CON.D", &r));
  SetFileAttributesA("RO.X", FILE_ATTRIBUTE_NORMAL);  // so that the directory can go
}

TEST_F(DirectorySearch, AGivenNameFindsTheFileWithItsSizeByOurRules) {
  write_file("2A1B2.D", std::string(850, 'x'));
  write_file("0xxxxxxa.d", "12345");
  write_file("3long1234567.dat", "123");
  dos_find_record r;
  ASSERT_TRUE(dos_find_first("2a1b2.d", &r));
  EXPECT_STREQ(r.name, "2A1B2.D");
  EXPECT_EQ(r.size, 850U);
  // Windows would take "0XXXXXXA1234.D" for a long name of its own; the
  // DOS spool's 8.3 name is found by our rules.
  ASSERT_TRUE(dos_find_first("0XXXXXXA1234.D", &r));
  EXPECT_STREQ(r.name, "0xxxxxxa.d");
  EXPECT_EQ(r.size, 5U);
  ASSERT_TRUE(dos_find_first("3LONG1234567.Dat", &r));
  EXPECT_STREQ(r.name, "3long1234567.dat");
  EXPECT_FALSE(dos_find_first("2A1B2.Dat", &r));
  ASSERT_TRUE(dos_find_first("2A1B?.*", &r));
  EXPECT_STREQ(r.name, "2A1B2.D");
}

TEST_F(DirectorySearch, NamesWithAPathNeverLeaveTheDirectory) {
  ASSERT_NE(CreateDirectoryW(L"sub", nullptr), 0);
  write_file("sub/2A1B2.D", "x");
  dos_find_record r;
  for (const char* name :
       {"sub\\2A1B2.D", "sub/2A1B2.D", ".\\sub\\2A1B2.D", "C:2A1B2.D", "2A1B2.D:stream", "..\\x"})
    EXPECT_FALSE(dos_find_first(name, &r)) << name;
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

TEST_F(DirectorySearch, ReportsSizesBeyond32Bits) {
  const HANDLE h =
      CreateFileW(L"BIG.D", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  size.QuadPart = 5'000'000'000LL;
  EXPECT_NE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN), 0);
  EXPECT_NE(SetEndOfFile(h), 0);
  CloseHandle(h);
  dos_find_record r;
  ASSERT_TRUE(dos_find_first("BIG.D", &r));
  EXPECT_EQ(r.size, 5'000'000'000ULL);
}

}  // namespace
