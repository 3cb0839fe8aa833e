#include "host/atomic_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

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

std::size_t entries_in(const std::string& dir) {
  std::size_t entries = 0;
  for ([[maybe_unused]] const fs::directory_entry& e : fs::directory_iterator(dir))
    ++entries;
  return entries;
}

TEST(WriteFileAtomically, EmptyPiecesAnywhere) {
  temp_dir tmp;
  const std::string path = tmp.file("out");
  std::string error;
  const std::vector<std::vector<std::string_view>> cases = {
      {"ab", ""}, {"", ""}, {""}, {}, {"a", "", "", "b", ""}};
  for (const std::vector<std::string_view>& pieces : cases) {
    ASSERT_TRUE(write_file_atomically(path.c_str(), pieces, durability::in_cache, &error)) << error;
    std::string expected;
    for (std::string_view piece : pieces)
      expected += piece;
    EXPECT_EQ(read_file(path), expected);
  }
  EXPECT_EQ(entries_in(tmp.path), 1u);
}

// A write cut short by the file size limit: the old file stays, and the
// temporary file is removed.
TEST(WriteFileAtomically, AFailedWriteLeavesNoTemporaryFile) {
  temp_dir tmp;
  const std::string path = tmp.file("out");
  write_file(path, "old");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(5000, 'x');
  std::string error;
  const bool written =
      write_file_atomically(path.c_str(), {big, "tail"}, durability::on_disk, &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write " + path + ": File too large");
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(entries_in(tmp.path), 1u);
}

// The flushes to the disk: the file before its rename and then its
// directory for an index; none for a file left to the cache; a failed
// flush fails the write and keeps the old file.
std::vector<std::string> synced;  // what each recorded flush was of
int sync_result = 0;

int record_sync(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  synced.emplace_back(S_ISDIR(st.st_mode) ? "dir" : "file");
  if (sync_result != 0)
    errno = EIO;
  return sync_result;
}

TEST(WriteFileAtomically, FlushesTheFileThenItsDirectory) {
  temp_dir tmp;
  const std::string path = tmp.file("out");
  write_file(path, "old");
  int (*const real)(int) = atomic_file_fsync;
  atomic_file_fsync = record_sync;
  std::string error;
  synced.clear();
  sync_result = 0;
  EXPECT_TRUE(write_file_atomically(path.c_str(), {"new"}, durability::on_disk, &error)) << error;
  EXPECT_EQ(synced, (std::vector<std::string>{"file", "dir"}));
  synced.clear();
  EXPECT_TRUE(write_file_atomically(path.c_str(), {"newer"}, durability::in_cache, &error));
  EXPECT_TRUE(synced.empty());
  synced.clear();
  sync_result = -1;
  EXPECT_FALSE(write_file_atomically(path.c_str(), {"lost"}, durability::on_disk, &error));
  atomic_file_fsync = real;
  EXPECT_EQ(error, "cannot write " + path + ": Input/output error");
  EXPECT_EQ(synced, std::vector<std::string>{"file"});
  EXPECT_EQ(read_file(path), "newer");
  EXPECT_EQ(entries_in(tmp.path), 1u);
}

}  // namespace
