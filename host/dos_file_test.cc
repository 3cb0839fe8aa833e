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

// Every line read_dos_line gives for the file, as C strings.
std::vector<std::string> lines_of(const std::string& bytes) {
  write_file("JOB.X", bytes);
  dos_text_file file;
  EXPECT_TRUE(open_dos_text("JOB.X", &file));
  std::vector<std::string> lines;
  char line[256];
  while (read_dos_line(&file, line, sizeof line) > 0)
    lines.emplace_back(line);
  return lines;
}

using lines = std::vector<std::string>;

TEST_F(InDirectory, ReadsLinesAsDosTextModeDoes) {
  EXPECT_EQ(lines_of("C rnews\nF D.x\n"), (lines{"C rnews\n", "F D.x\n"}));
  EXPECT_EQ(lines_of("C rnews\r\nF D.x\r\n"), (lines{"C rnews\n", "F D.x\n"}));
  EXPECT_EQ(lines_of("C rn\rews\n"), (lines{"C rnews\n"}));
  EXPECT_EQ(lines_of("C rnews\nI D.x\x1a"
                     "F D.y\n"),
            (lines{"C rnews\n", "I D.x"}));
  EXPECT_EQ(lines_of("\x1a"
                     "C rnews\n"),
            (lines{}));
  EXPECT_EQ(lines_of("no newline at end"), (lines{"no newline at end"}));
  EXPECT_EQ(lines_of(""), (lines{}));
  EXPECT_EQ(lines_of("\n\n"), (lines{"\n", "\n"}));
  // A NUL byte ends the C string but not the line.
  EXPECT_EQ(lines_of(std::string("C rn\0ews\nF x\n", 13)), (lines{"C rn", "F x\n"}));
  // At most 255 characters a read; the rest of a long line comes next.
  const std::string command = "C " + std::string(298, 'z') + "\n";
  EXPECT_EQ(lines_of(command), (lines{command.substr(0, 255), command.substr(255)}));
  // Carriage returns do not count towards the 255.
  const std::string with_cr = "C " + std::string(253, 'y') + "\r\r\r\n";
  EXPECT_EQ(lines_of(with_cr), (lines{"C " + std::string(253, 'y'), "\n"}));
}

TEST_F(InDirectory, ReadsAcrossBufferBoundaries) {
  std::string bytes;
  lines expected;
  for (int i = 0; i < 400; ++i) {
    const std::string line = "F D.file" + std::to_string(i) + "\n";
    bytes += line;
    expected.push_back(line);
    bytes += "\r";
  }
  EXPECT_EQ(lines_of(bytes), expected);
}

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
