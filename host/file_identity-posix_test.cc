#include "host/file_identity.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(KindOfPath, RegularOtherOrAbsent) {
  temp_dir tmp;
  write_file(tmp.file("file"), "x");
  fs::create_directory(tmp.file("dir"));
  fs::create_symlink(tmp.file("file"), tmp.file("link"));
  fs::create_symlink(tmp.file("none"), tmp.file("dangling"));
  ASSERT_EQ(::mkfifo(tmp.file("fifo").c_str(), 0600), 0);
  struct kind_case {
    std::string path;
    path_kind kind;
  };
  const kind_case cases[] = {
      {tmp.file("file"), path_kind::regular},  {tmp.file("link"), path_kind::regular},
      {tmp.file("dir"), path_kind::other},     {tmp.file("fifo"), path_kind::other},
      {tmp.file("none"), path_kind::absent},   {tmp.file("dangling"), path_kind::absent},
      {tmp.file("none/x"), path_kind::absent}, {tmp.file("file/x"), path_kind::absent},
  };
  for (const kind_case& c : cases)
    EXPECT_EQ(kind_of_path(c.path.c_str()), c.kind) << c.path;

  // Only the link itself is a link, dangling or not.
  EXPECT_TRUE(is_symbolic_link(tmp.file("link").c_str()));
  EXPECT_TRUE(is_symbolic_link(tmp.file("dangling").c_str()));
  EXPECT_FALSE(is_symbolic_link(tmp.file("file").c_str()));
  EXPECT_FALSE(is_symbolic_link(tmp.file("none").c_str()));
}

TEST(SameFile, ThroughLinksOnly) {
  temp_dir tmp;
  write_file(tmp.file("a"), "x");
  write_file(tmp.file("b"), "x");
  fs::create_hard_link(tmp.file("a"), tmp.file("hard"));
  fs::create_symlink(tmp.file("a"), tmp.file("soft"));
  EXPECT_TRUE(same_file(tmp.file("a").c_str(), tmp.file("hard").c_str()));
  EXPECT_TRUE(same_file(tmp.file("soft").c_str(), tmp.file("a").c_str()));
  EXPECT_FALSE(same_file(tmp.file("a").c_str(), tmp.file("b").c_str()));
  EXPECT_FALSE(same_file(tmp.file("a").c_str(), tmp.file("none").c_str()));
  EXPECT_FALSE(same_file(tmp.file("none").c_str(), tmp.file("none").c_str()));
}

}  // namespace
