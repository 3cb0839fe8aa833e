// The lister in-process: an execute file read and its row printed, with
// the program-wide values set as the command line "vesk in feedsite
// oursite" sets them.
#include "vesk/lister.h"

#include <gtest/gtest.h>

#include <string>

#include "host/dos_dir.h"
#include "tests/test_support.h"
#include "vesk/lister_test_support.h"

namespace {

// What read_execute_file prints for the execute file name of the current
// directory, an inbound job of feedsite for oursite, each line ending as
// the program's do on this host.  The munger's warnings are left out.
std::string job_rows(const char* name) {
  set_listing("feedsite", "oursite", true);
  dos_dir_forget();  // the directory is new
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  read_execute_file(name);
  std::string rows = testing::internal::GetCapturedStdout();
  (void)testing::internal::GetCapturedStderr();
  // The capture is read back as text: the host's line ends again.
  for (std::size_t at = rows.find("\r\n"); at != std::string::npos; at = rows.find("\r\n", at))
    rows.erase(at, 1);
  return with_line_ends(rows);
}

struct job_case {
  const char* what;
  std::string execute_file;
  std::string rows;  // after the header
};

TEST(ReadExecuteFile, ReadsTheExecuteFileAsTheSpoolWritesIt) {
  const std::string cmd300 = std::string(253, 'r') + std::string(47, 's');
  const job_case cases[] = {
      {"C, F and I in any order: I wins", "F D.feedsitB0002\nC rmail  joe  bob\nI D.feedsitA1b2\n",
       row("2A1B2.D", 850, "rmail  joe  bob")},
      {"C and F only", "C rnews\nF D.feedsitB0002\n", row("0B0002.D", 42, "rnews")},
      {"only C", "C rnews\n", ""},
      {"F and I without C", "F D.feedsitB0002\nI D.feedsitA1b2\n", ""},
      {"the later C wins", "C first\nC second\nF D.feedsitB0002\n", row("0B0002.D", 42, "second")},
      {"C without value", "C\nF D.feedsitB0002\n", ""},
      {"C with a single blank", "C \nF D.feedsitB0002\n", ""},
      {"a C without value leaves the earlier one", "C rnews\nC \nC\nF D.feedsitB0002\n",
       row("0B0002.D", 42, "rnews")},
      {"two blanks keep one", "C  rnews\nF D.feedsitB0002\n", row("0B0002.D", 42, " rnews")},
      {"a tab belongs to the key", "C\trmail joe\nF D.feedsitB0002\n", row("0B0002.D", 42, "joe")},
      {"a tab and one word give no value", "C\trnews\nF D.feedsitB0002\n", ""},
      {"lower-case c is ignored", "c rnews\nF D.feedsitB0002\n", ""},
      {"blanks before the key", "   C rnews\n  F D.feedsitB0002\n", row("0B0002.D", 42, "rnews")},
      {"blank and empty lines", "\n   \nC rnews\n\nF D.feedsitB0002\n",
       row("0B0002.D", 42, "rnews")},
      {"CR LF line ends", "C rnews\r\nF D.feedsitB0002\r\n", row("0B0002.D", 42, "rnews")},
      {"nothing after Ctrl-Z",
       "C rnews\nF D.feedsitB0002\n\x1a"
       "C later\nI D.feedsitA1b2\n",
       row("0B0002.D", 42, "rnews")},
      {"a longer key counts by its first letter", "Command rnews\nFile D.feedsitB0002\n",
       row("0B0002.D", 42, "rnews")},
      {"a 300-character C line", "C " + cmd300 + "\nF D.feedsitB0002\n",
       row("0B0002.D", 42, std::string(253, 'r'))},
      {"the rest of a long line counts as a line of its own",
       "C " + std::string(253, 'r') + "F D.feedsitB0002\nC rnews\n", row("0B0002.D", 42, "rnews")},
      {"an F line's second word is the command's name for the file",
       "C cat part1\nF D.feedsitB0002 part1\n", row("0B0002.D", 42, "cat part1")},
      {"an F line with a leading blank keeps it", "C rnews\nF  D.feedsitB0002 x\n",
       missing_row("MUNGE_ER")},
      {"a NUL as first character", std::string("\0C x\n", 5) + "C rnews\nF D.feedsitB0002\n",
       row("0B0002.D", 42, "rnews")},
      {"a missing data file", "C rnews\nF D.feedsitZ0009\n", missing_row("0Z0009.D")},
      {"a name without prefix", "C rnews\nF Q.feedsitB0002\n", missing_row("BOGUS")},
      {"a name longer than 12 columns", "C rnews\nF D.feedsitLONGNAME123\n",
       row("0LONGNAME123.D", 7, "rnews")},
      {"an empty data file", "C rnews\nF D.feedsitE0000\n", row("0E0000.D", 0, "rnews")},
      {"a name with a slash stays in the spool", "C rnews\nF D.feedsit/../../etc/passwd\n",
       missing_row("V/../../ETC/PASSWD.D")},
  };
  for (const job_case& c : cases) {
    const temp_cwd spool;
    write_file("0N0001.X", c.execute_file);
    write_file("2A1B2.D", std::string(850, 'a'));
    write_file("0B0002.D", std::string(42, 'b'));
    write_file("0LONGNAME123.D", "1234567");
    write_file("0E0000.D", "");
    EXPECT_EQ(job_rows("0N0001.X"), c.rows) << c.what;
  }
}

}  // namespace
