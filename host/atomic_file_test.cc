#include "host/atomic_file.h"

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
  struct kind_case {
    std::string path;
    path_kind kind;
  };
  const kind_case cases[] = {
      {tmp.file("file"), path_kind::regular},  {tmp.file("link"), path_kind::regular},
      {tmp.file("dir"), path_kind::other},     {"/dev/null", path_kind::other},
      {tmp.file("none"), path_kind::absent},   {tmp.file("dangling"), path_kind::absent},
      {tmp.file("none/x"), path_kind::absent}, {tmp.file("file/x"), path_kind::absent},
  };
  for (const kind_case& c : cases)
    EXPECT_EQ(kind_of_path(c.path.c_str()), c.kind) << c.path;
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

TEST(WriteFileAtomically, ReplacesOrLeavesAlone) {
  temp_dir tmp;
  const std::string path = tmp.file("out");
  std::string error;
  ASSERT_TRUE(write_file_atomically(path.c_str(), {"fi", "", "rst"}, durability::on_disk, &error))
      << error;
  EXPECT_EQ(read_file(path), "first");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  ASSERT_TRUE(write_file_atomically(path.c_str(), {"second"}, durability::in_cache, &error))
      << error;
  EXPECT_EQ(read_file(path), "second");
  // More pieces than one call of the host takes.
  std::vector<std::string_view> many(3000, "ab");
  ASSERT_TRUE(write_file_atomically(path.c_str(), many, durability::in_cache, &error)) << error;
  std::string expected;
  for (std::string_view piece : many)
    expected += piece;
  EXPECT_EQ(read_file(path), expected);

  fs::create_directory(tmp.file("dir"));
  EXPECT_FALSE(write_file_atomically(tmp.file("dir").c_str(), {"x"}, durability::on_disk, &error));
  EXPECT_EQ(error, "cannot write " + tmp.file("dir") + ": Is a directory");
  EXPECT_FALSE(
      write_file_atomically(tmp.file("none/out").c_str(), {"x"}, durability::on_disk, &error));
  EXPECT_EQ(error, "cannot create a temporary file for " + tmp.file("none/out") +
                       ": No such file or directory");
  std::size_t entries = 0;
  for ([[maybe_unused]] const fs::directory_entry& e : fs::directory_iterator(tmp.path))
    ++entries;
  EXPECT_EQ(entries, 2u);  // out and dir: no temporary file left
  EXPECT_TRUE(fs::is_empty(tmp.file("dir")));
}

}  // namespace
