// The Windows form of the directory search: FindFirstFileEx over the
// directory, normal files only (no directories, hidden or system files,
// devices), names matched with our own 8.3 rules.
#include "host/dos_dir.h"

#include <windows.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/dos_dir_test_support.h"
#include "tests/test_support.h"

namespace {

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

TEST_F(DirectorySearch, NamesWithAPathNeverLeaveTheDirectory) {
  ASSERT_NE(CreateDirectoryW(L"sub", nullptr), 0);
  write_file("sub/2A1B2.D", "x");
  dos_find_record r;
  for (const char* name :
       {"sub\\2A1B2.D", "sub/2A1B2.D", ".\\sub\\2A1B2.D", "C:2A1B2.D", "2A1B2.D:stream", "..\\x"})
    EXPECT_FALSE(dos_find_first(name, &r)) << name;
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
