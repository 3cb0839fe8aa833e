#include "host/mapped_file.h"

#include <gtest/gtest.h>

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
  {
    mapped_file f;
    ASSERT_TRUE(map_file("/dev/null", &f, &error)) << error;  // read, not mapped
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

}  // namespace
