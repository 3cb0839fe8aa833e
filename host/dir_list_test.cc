#include "host/dir_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

TEST(ListDirectory, EveryEntryButDotAndDotDot) {
  temp_dir tmp;
  write_file(tmp.file("NODELIST.002"), "x");
  write_file(tmp.file(".hidden"), "x");
  std::filesystem::create_directory(tmp.file("sub"));
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(list_directory(tmp.path + "/", &names, &error)) << error;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "NODELIST.002", "sub"}));

  EXPECT_FALSE(list_directory(tmp.file("none"), &names, &error));
  EXPECT_EQ(error, "cannot read directory " + tmp.file("none") + ": No such file or directory");
}

TEST(ListDirectory, EmptyNameIsTheCurrentDirectory) {
  temp_cwd cwd;
  write_file("here", "x");
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(list_directory("", &names, &error)) << error;
  EXPECT_EQ(names, std::vector<std::string>{"here"});
}

}  // namespace
