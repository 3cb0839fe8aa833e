// Reading execute files as DOS text mode does, on every host;
// dos_file-posix_test.cc and dos_file-win32_test.cc test each host's opens.
#include "host/dos_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

class DosTextLines : public testing::Test {
 protected:
  temp_cwd cwd_;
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

TEST_F(DosTextLines, ReadsLinesAsDosTextModeDoes) {
  EXPECT_EQ(lines_of("C rnews\nF D.x\n"), (lines{"C rnews\n", "F D.x\n"}));
  EXPECT_EQ(lines_of("C rnews\r\nF D.x\r\n"), (lines{"C rnews\n", "F D.x\n"}));
  EXPECT_EQ(lines_of("C rn\rews\n"), (lines{"C rnews\n"}));
  EXPECT_EQ(lines_of("C rnews\nI D.x\x1a"
                     "F D.y\n"),
            (lines{"C rnews\n", "I D.x"}));
  EXPECT_EQ(lines_of("C rnews\r\nF D.x\r\r\nI D.y\x1a"
                     "C after the end\n"),
            (lines{"C rnews\n", "F D.x\n", "I D.y"}));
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

TEST_F(DosTextLines, ReadsAcrossBufferBoundaries) {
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

}  // namespace

// The time a job was queued, to the nanosecond (NTFS keeps 100 ns, so the
// times here are whole hundreds), before 1970 as well.
TEST_F(DosTextLines, TellsTheModificationTimeToTheNanosecond) {
  const struct {
    std::int64_t seconds;
    std::uint32_t nanoseconds;
  } times[] = {{1797415200, 123456700}, {1797415200, 0}, {-86400, 999999900}};
  for (const auto& t : times) {
    write_file("JOB.X", "C rnews\n");
    set_modification_time("JOB.X", t.seconds, t.nanoseconds);
    dos_text_file file;
    ASSERT_TRUE(open_dos_text("JOB.X", &file));
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 1;
    ASSERT_TRUE(dos_text_modified(&file, &seconds, &nanoseconds));
    EXPECT_EQ(seconds, t.seconds);
    EXPECT_EQ(nanoseconds, t.nanoseconds) << t.seconds;
  }
}
