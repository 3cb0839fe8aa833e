// The POSIX forms of the file opens: regular files only and never
// blocking, why an open failed, other programs' locks, names in any case.
#include "host/dos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

class InDirectory : public testing::Test {
 protected:
  temp_cwd cwd_;
  const temp_dir& dir_ = cwd_.dir;
};

TEST_F(InDirectory, OpensOnlyRegularFilesAndNeverBlocks) {
  dos_text_file file;
  EXPECT_FALSE(open_dos_text("MISSING.X", &file));
  ASSERT_EQ(mkdir("DIR.X", 0755), 0);
  EXPECT_FALSE(open_dos_text("DIR.X", &file));
  ASSERT_EQ(mkfifo("FIFO.X", 0644), 0);
  EXPECT_FALSE(open_dos_text("FIFO.X", &file));  // returns at once
  EXPECT_EQ(file.handle, -1);
  // A name that has gone or is no file any more is no fault to report.
  EXPECT_EQ(file.failure, nullptr);
}

TEST_F(InDirectory, TellsWhyAFileCouldNotBeOpened) {
  ASSERT_EQ(symlink("LOOP.X", "LOOP.X"), 0);
  dos_text_file file;
  EXPECT_FALSE(open_dos_text("LOOP.X", &file));
  ASSERT_NE(file.failure, nullptr);
  EXPECT_STREQ(file.failure, "Too many levels of symbolic links");
  write_file("JOB.X", "C rnews\n");
  EXPECT_TRUE(open_dos_text("JOB.X", &file));
  EXPECT_EQ(file.failure, nullptr);
}

TEST_F(InDirectory, AFileLockedByAnotherProgramIsNotOpenedUntilReleased) {
  write_file("JOB.X", "C rnews\n");
  const int other = open("JOB.X", O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  dos_text_file file;
  EXPECT_FALSE(open_dos_text("JOB.X", &file));
  EXPECT_EQ(file.failure, nullptr);  // the sharing rule, no fault
  close(other);
  EXPECT_TRUE(open_dos_text("JOB.X", &file));
  // While we hold it, another program's exclusive lock is refused.
  const int again = open("JOB.X", O_RDONLY);
  EXPECT_NE(flock(again, LOCK_EX | LOCK_NB), 0);
  close_dos_text(&file);
  EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0);
  close(again);
}

TEST_F(InDirectory, OpenDosBinaryFallsBackToAnyCaseButOnlyForMissingNames) {
  write_file("nodelist.nlx", "ab");
  dos_binary_file file;
  ASSERT_TRUE(open_dos_binary("NODELIST.NLX", &file));
  char bytes[4];
  EXPECT_EQ(read_dos_binary(&file, bytes, sizeof bytes), 2U);
  close_dos_binary(&file);
  // An exact name that is not a file is not openable, whatever else exists.
  ASSERT_EQ(mkdir("NODELIST.NLX", 0755), 0);
  EXPECT_FALSE(open_dos_binary("NODELIST.NLX", &file));
  ASSERT_EQ(mkfifo("OTHER.NLX", 0644), 0);
  EXPECT_FALSE(open_dos_binary("OTHER.NLX", &file));
  EXPECT_FALSE(open_dos_binary("other.nlx", &file));
  EXPECT_FALSE(open_dos_binary("ABSENT.NLX", &file));
  EXPECT_EQ(file.handle, -1);
}

TEST_F(InDirectory, OpenDosBinaryPassesOverCaseVariantsThatAreNoFiles) {
  ASSERT_EQ(mkdir("nodelist.nlx", 0755), 0);
  ASSERT_EQ(mkfifo("Nodelist.nlx", 0644), 0);
  write_file("NodeList.Nlx", "ab");
  dos_binary_file file;
  EXPECT_TRUE(open_dos_binary("NODELIST.NLX", &file));
}

}  // namespace
