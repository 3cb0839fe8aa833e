// nodechk.exe as a Windows operator runs it, from a service or a scheduled
// task without a console: its text goes to standard output with the same
// bytes as on Linux (CR LF line ends of its own, no CR added), with the
// same exit statuses, and the index is read as raw bytes.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

constexpr char NODELIST_NAME[] = "NODELIST.NLX";
constexpr char NOT_OPENABLE[] = "NODELIST.NLX not in current directory or not openable.\r\n";

run_result nodechk(const temp_dir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), NODECHK_PATH);
  run_options options;
  options.cwd = dir.path;
  return run_program(args, options);
}

class NodechkProgram : public testing::Test {
 protected:
  void SetUp() override {
    // Net 2573 is 0x0A0D, the bytes CR LF; node 26 is 0x001A, Ctrl-Z; node
    // 3341 is 0x0D0D.  Read in text mode, the index would lose them.
    write_file(dir_.file(NODELIST_NAME), le_words({0xFFFF, 1, 0xFFFE, 2573, 26, 3341, 0xFFFE, 2, 3,
                                                   0xFFFF, 2, 0xFFFE, 250, 1012}));
  }
  temp_dir dir_;
};

TEST_F(NodechkProgram, WritesTheVerdictsByteForByteWithTheExitStatus) {
  const run_result r = nodechk(dir_, {"1:2573/26", "2573/3341", "1:2573/0", "1:2/3",
                                      "1:2/4@fidonet", "*:1/2", "2:250/1012.5"});
  EXPECT_EQ(r.out,
            "Checking: 1:2573/26.*  In index.\r\n"
            "Checking: 1:2573/3341.*  In index.\r\n"
            "Checking: 1:2573/0.*  In index.\r\n"
            "Checking: 1:2/3.*  In index.\r\n"
            "Checking: 1:2/4.*   does not exist.\r\n"
            "Checking: 65535:65535/65535.*   does not exist.\r\n"
            "Checking: 2:250/1012.*  In index.\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(nodechk(dir_, {"1:2573/26", "2:250/1012"}).status, 0);
}

TEST_F(NodechkProgram, WithoutAddressesShowsTheUsage) {
  const run_result r = nodechk(dir_, {});
  EXPECT_EQ(r.out, std::string("Usage: ") + NODECHK_PATH +
                       " [fidoaddress [fidoaddress ... ]]\r\n"
                       " where fidoaddress is in the form zone:net/node\r\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(NodechkProgram, AMissingIndexEndsTheRunOnTheCheckingLine) {
  temp_dir empty;
  const run_result r = nodechk(empty, {"1:2/3", "1:2/4"});
  EXPECT_EQ(r.out, std::string("Checking: 1:2/3.*  ") + NOT_OPENABLE);
  EXPECT_EQ(r.status, 1);
}

TEST_F(NodechkProgram, AnIndexThatIsNoFileOrHeldWithoutSharingIsNotOpenable) {
  temp_dir as_directory;
  ASSERT_NE(CreateDirectoryA(as_directory.file(NODELIST_NAME).c_str(), nullptr), 0);
  run_result r = nodechk(as_directory, {"1:1/0"});
  EXPECT_EQ(r.out, std::string("Checking: 1:1/0.*  ") + NOT_OPENABLE);
  EXPECT_EQ(r.status, 1);

  // A program that has the index open without sharing keeps nodechk out;
  // one that shares it (mknlx writing its replacement, an editor) does not.
  const std::string index = dir_.file(NODELIST_NAME);
  HANDLE holder = CreateFileA(index.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  r = nodechk(dir_, {"1:2/3"});
  EXPECT_EQ(r.out, std::string("Checking: 1:2/3.*  ") + NOT_OPENABLE);
  EXPECT_EQ(r.status, 1);
  CloseHandle(holder);
  holder = CreateFileA(index.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  r = nodechk(dir_, {"1:2/3"});
  EXPECT_EQ(r.out, "Checking: 1:2/3.*  In index.\r\n");
  EXPECT_EQ(r.status, 0);
  CloseHandle(holder);
}

TEST_F(NodechkProgram, FindsTheIndexInAnyCase) {
  temp_dir lower;
  write_file(lower.file("nodelist.nlx"), le_words({0xFFFF, 3, 0xFFFE, 33, 4}));
  const run_result r = nodechk(lower, {"3:33/4"});
  EXPECT_EQ(r.out, "Checking: 3:33/4.*  In index.\r\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
