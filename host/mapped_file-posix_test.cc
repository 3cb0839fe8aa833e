#include "host/mapped_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

TEST(MapFile, RegularEmptyAndUnreadable) {
  temp_dir tmp;
  const std::string text = "Zone,1\r\n,2\r\n\x1A";
  write_file(tmp.file("list"), text);
  write_file(tmp.file("empty"), "");
  std::filesystem::create_directory(tmp.file("dir"));
  std::string error;
  {
    mapped_file f;
    ASSERT_TRUE(map_file(tmp.file("list").c_str(), &f, &error)) << error;
    EXPECT_EQ(f.bytes, text);
    EXPECT_NE(f.mapping, nullptr);
  }
  {
    mapped_file f;
    ASSERT_TRUE(map_file(tmp.file("empty").c_str(), &f, &error)) << error;
    EXPECT_EQ(f.bytes, "");
  }
  ASSERT_EQ(::mkfifo(tmp.file("fifo").c_str(), 0600), 0);
  {
    mapped_file f;
    ASSERT_TRUE(map_file(tmp.file("fifo").c_str(), &f, &error)) << error;  // read, not mapped
    EXPECT_EQ(f.bytes, "");
    EXPECT_EQ(f.mapping, nullptr);
  }
  {
    mapped_file f;  // a file not mapped is left to the caller to read
    f.read_whole = false;
    ASSERT_TRUE(map_file(tmp.file("fifo").c_str(), &f, &error)) << error;
    EXPECT_EQ(f.bytes, "");
    EXPECT_EQ(f.mapping, nullptr);
  }
  mapped_file dir;
  EXPECT_FALSE(map_file(tmp.file("dir").c_str(), &dir, &error));
  EXPECT_EQ(error, "cannot read " + tmp.file("dir") + ": Is a directory");
  mapped_file none;
  EXPECT_FALSE(map_file(tmp.file("none").c_str(), &none, &error));
  EXPECT_EQ(error, "cannot open " + tmp.file("none") + ": No such file or directory");
}

// A file cut short by another program while it is mapped: reading its
// lost bytes is the file's message and status 1, not a SIGBUS.  Any other
// SIGBUS keeps its default action.
TEST(MapFileDeathTest, AFileCutShortWhileMappedIsAMessage) {
  temp_dir tmp;
  const std::string path = tmp.file("list");
  write_file(path, std::string(std::size_t{64} * 1024, 'x'));
  EXPECT_EXIT(
      {
        report_mapped_file_faults("test");
        mapped_file f;
        std::string error;
        if (!map_file(path.c_str(), &f, &error))
          std::exit(3);
        if (::truncate(path.c_str(), 0) != 0)
          std::exit(4);
        volatile char last = f.bytes.back();
        static_cast<void>(last);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^test: cannot read " + path +
          ": the file was cut short, or its disk failed, while it was read\n$");
  // The first of two mappings, its name's control byte shown as '?'.
  const std::string first = tmp.file("first\x1B");
  const std::string second = tmp.file("second");
  write_file(first, std::string(std::size_t{64} * 1024, 'x'));
  write_file(second, std::string(std::size_t{64} * 1024, 'x'));
  EXPECT_EXIT(
      {
        report_mapped_file_faults("test");
        mapped_file a;
        mapped_file b;
        std::string error;
        if (!map_file(first.c_str(), &a, &error) || !map_file(second.c_str(), &b, &error))
          std::exit(3);
        if (::truncate(first.c_str(), 0) != 0)
          std::exit(4);
        volatile char last = a.bytes.back();
        static_cast<void>(last);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^test: cannot read " + tmp.file("first\\?") +
          ": the file was cut short, or its disk failed, while it was read\n$");
  EXPECT_EXIT(
      {
        report_mapped_file_faults("test");
        ::raise(SIGBUS);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
