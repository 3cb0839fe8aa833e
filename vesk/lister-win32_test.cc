// vesk.exe as a Windows operator runs it: the same rows, banner and exit
// status as on Linux.  Standard output and error are the C run time's text
// streams, so every line ends CR LF there, as on DOS; row order is the
// directory's, as everywhere.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "vesk/lister_test_support.h"

namespace {

// Runs the built lister over small spools in temporary directories and checks its output, stderr
// and exit status. The first test varies the text of a single execute file over fixed data files,
// then tries an empty spool and a bad direction word. The second keeps the texts alike and varies
// attributes and an open handle, which must be closed before its last run.
TEST(VeskOnWindows, ListsTheJobsWithTheBannerOnStandardError) {
  const struct {
    const char* what;
    // Written as 0N0001.X, the spool's only *.X file, so a case yields at most one row.
    std::string execute_file;
    std::string rows;
  } cases[] = {
      {"C, F and I in any order: I wins", "F D.feedsitB0002\nC rmail  joe  bob\nI D.feedsitA1b2\n",
       row("2A1B2.D", 850, "rmail  joe  bob")},
      {"CR LF line ends", "C rnews\r\nF D.feedsitB0002\r\n", row("0B0002.D", 42, "rnews")},
      {"nothing after Ctrl-Z",
       "C rnews\nF D.feedsitB0002\n\x1a"
       "C later\nI D.feedsitA1b2\n",
       row("0B0002.D", 42, "rnews")},
      {"only C", "C rnews\n", ""},
      {"a missing data file", "C rnews\nF D.feedsitZ0009\n", missing_row("0Z0009.D")},
      {"a name without prefix", "C rnews\nF Q.feedsitB0002\n", missing_row("BOGUS")},
      {"a name longer than 12 columns", "C rnews\nF D.feedsitLONGNAME123\n",
       row("0LONGNAME123.D", 7, "rnews")},
      {"a name with a slash stays in the spool", "C rnews\nF D.feedsit/../0B0002.D\n",
       missing_row("0/../0B0002.D.D")},
      {"a name with a backslash stays in the spool", "C rnews\nF D.feedsit..\\SPOOL\\2A1B2\n",
       missing_row("0..\\SPOOL\\2A1B2.D")},
      {"a drive letter stays in the spool", "C rnews\nF D.feedsitC:2A1B2\n",
       missing_row("0C:2A1B2.D")},
  };
  for (const auto& c : cases) {
    temp_dir spool;
    write_file(spool.file("0N0001.X"), c.execute_file);
    write_file(spool.file("2A1B2.D"), std::string(850, 'a'));
    write_file(spool.file("0B0002.D"), std::string(42, 'b'));
    write_file(spool.file("0LONGNAME123.D"), "1234567");
    const run_result r = vesk(spool, {"in"});
    EXPECT_EQ(r.out, INBOUND_HEADER + c.rows) << c.what;
    EXPECT_EQ(r.err, "VESK  UUCP spool queue lister: jobs, their DOS file names and sizes\r\n")
        << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
  temp_dir empty;
  const run_result out = vesk(empty, {});
  EXPECT_EQ(out.out, OUTBOUND_HEADER);
  EXPECT_EQ(out.status, 0);
  // Windows' environment names have no case: mysite is MYSITE.
  EXPECT_EQ(vesk(empty, {"in"}, {"mysite=oursite", "MyFeed=feedsite"}).out, INBOUND_HEADER);
  // A first word other than in or out ends in the usage text with status 0, not in an error.
  const run_result usage = vesk(empty, {"bogus"});
  EXPECT_TRUE(usage.out.starts_with("Usage:   VESK [in/out] remotename ourname\r\n")) << usage.out;
  EXPECT_EQ(usage.status, 0);
}

TEST(VeskOnWindows, VisitsNormalFilesOnlyAndSkipsJobFilesInUse) {
  temp_dir spool;
  write_file(spool.file("0B0002.D"), "42");
  // The command repeats the execute file's own name and the data file is shared, so a row tells
  // which job it came from.
  for (const char* name : {"A.X", "HIDDEN.X", "SYSTEM.X", "HELD.X"})
    write_file(spool.file(name), std::string("C ") + name + "\nF D.feedsitB0002\n");
  ASSERT_NE(SetFileAttributesA(spool.file("HIDDEN.X").c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  ASSERT_NE(SetFileAttributesA(spool.file("SYSTEM.X").c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
  ASSERT_NE(CreateDirectoryA(spool.file("DIR.X").c_str(), nullptr), 0);
  // Another program (a UUCP daemon writing the job) has it open.
  const HANDLE held =
      CreateFileA(spool.file("HELD.X").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without this handle the next run would list HELD.X. It shares reading only, and the lister
  // must pass over the file without a message or a failing status.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const run_result r = vesk(spool, {"in"});
  EXPECT_EQ(r.out, INBOUND_HEADER + row("0B0002.D", 2, "A.X"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find("HELD"), std::string::npos) << r.err;
  CloseHandle(held);
  // The same file is listed once the handle is closed, so its contents were not what kept it out.
  // The multiset leaves directory order open.
  EXPECT_EQ(rows_of(vesk(spool, {"in"}).out),
            (std::multiset<std::string>{row("0B0002.D", 2, "A.X"), row("0B0002.D", 2, "HELD.X")}));
}

}  // namespace
