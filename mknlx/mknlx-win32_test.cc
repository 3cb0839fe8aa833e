// mknlx.exe as a Windows operator runs it: the same index bytes as on
// Linux, replaced with MoveFileEx while readers may hold the old index,
// paths with "\" and drive letters, devices and damaged archives refused.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_lists.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Net 2573 is 0x0A0D, the bytes CR LF, and node 26 is 0x001A, Ctrl-Z: an
// index written as text would carry CR CR LF there, or end early.
const std::string NODELIST =
    "Zone,1,Zone_1,Somewhere,Coord,1-1-1,9600\r\n"
    "Host,2573,Net_2573,Somewhere,Coord,1-1-2,9600\r\n"
    ",26,Node,Somewhere,Sysop,1-1-3,9600\r\n"
    ",10,Node,Somewhere,Sysop,1-1-4,9600\r\n";
const std::string INDEX = le_words({0xFFFF, 1, 0xFFFE, 2573, 26, 10});
const std::string OLD_INDEX = le_words({0xFFFF, 1, 7});  // 1:1/7 alone

// Holds a file open as another program would, with the given sharing.
struct holder {
  HANDLE h;
  holder(const std::string& path, DWORD sharing)
      : h(CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  holder(const holder&) = delete;
  holder& operator=(const holder&) = delete;
  ~holder() { release(); }
  void release() {
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
  std::string read_all() const {
    std::string bytes;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0)
      bytes.append(buffer, got);
    return bytes;
  }
};

TEST(MknlxOnWindows, WritesTheSameIndexBytesAndReplacesItRunAfterRun) {
  temp_dir dir;
  write_file(dir.file("NODELIST.TXT"), NODELIST);
  for (int run = 1; run <= 3; ++run) {
    const run_result r = run_mknlx(dir.path, {"NODELIST.TXT"});
    EXPECT_EQ(r.status, 0) << run << ": " << r.err;
    EXPECT_EQ(read_file(dir.file("NODELIST.NLX")), INDEX) << run;
  }
  EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"NODELIST.NLX", "NODELIST.TXT"}));
  const run_result list = run_mknlx(dir.path, {"--list"});
  EXPECT_EQ(list.out, "1:1/0\r\n1:2573/0\r\n1:2573/26\r\n1:2573/10\r\n");
  EXPECT_EQ(list.status, 0);
}

// nodechk holds the index sharing reading, writing and deletion: the
// replace goes through, and the reader goes on reading the old index.
// A reader that does not share deletion holds the replace up; mknlx
// tries again until it lets go, or gives up after a while and keeps the
// old index.
TEST(MknlxOnWindows, ReplacesTheIndexWhileReadersHoldIt) {
  temp_dir dir;
  write_file(dir.file("NODELIST.TXT"), NODELIST);
  // A reader that shares deletion, then one that lets go in time.
  for (const DWORD sharing :
       {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}, DWORD{FILE_SHARE_READ}}) {
    write_file(dir.file("NODELIST.NLX"), OLD_INDEX);
    holder reader(dir.file("NODELIST.NLX"), sharing);
    ASSERT_NE(reader.h, INVALID_HANDLE_VALUE) << sharing;
    std::thread release([&reader] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      reader.release();
    });
    const run_result r = run_mknlx(dir.path, {"NODELIST.TXT"});
    release.join();
    EXPECT_EQ(r.status, 0) << sharing << ": " << r.err;
    EXPECT_EQ(read_file(dir.file("NODELIST.NLX")), INDEX) << sharing;
  }
  write_file(dir.file("NODELIST.NLX"), OLD_INDEX);
  holder stubborn(dir.file("NODELIST.NLX"), FILE_SHARE_READ);
  ASSERT_NE(stubborn.h, INVALID_HANDLE_VALUE);
  const run_result r = run_mknlx(dir.path, {"NODELIST.TXT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mknlx: cannot write NODELIST.NLX: "), std::string::npos) << r.err;
  EXPECT_EQ(stubborn.read_all(), OLD_INDEX);
  stubborn.release();
  EXPECT_EQ(read_file(dir.file("NODELIST.NLX")), OLD_INDEX);
  EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"NODELIST.NLX", "NODELIST.TXT"}));
}

TEST(MknlxOnWindows, TakesPathsWithBackslashesAndDriveLetters) {
  temp_dir dir;
  fs::create_directory(dir.file("lists"));
  fs::create_directory(dir.file("out"));
  write_file(dir.file("lists/NODELIST.TXT"), NODELIST);
  const std::string day_002 = ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002";
  write_file(dir.file("lists/NODELIST.002"), edition_text(day_002, NODELIST));
  // The temporary directory is on drive C:, so "C:NAME" is NAME here.
  const struct {
    std::vector<std::string> args;
    std::string index;
  } runs[] = {
      {{"-o", "out\\A.NLX", "lists\\NODELIST.TXT"}, "out/A.NLX"},
      {{"-o", dir.path + "\\out\\B.NLX", "lists/NODELIST.TXT"}, "out/B.NLX"},
      {{"-o", "C:C.NLX", "lists\\NODELIST.TXT"}, "C.NLX"},
      {{"-o", "out\\D.NLX", "lists\\NODELIST"}, "out/D.NLX"},  // the newest edition
  };
  ASSERT_EQ(dir.path.substr(0, 2), "C:");
  for (const auto& run : runs) {
    const run_result r = run_mknlx(dir.path, run.args);
    EXPECT_EQ(r.status, 0) << run.index << ": " << r.err;
    EXPECT_EQ(read_file(dir.file(run.index)), INDEX) << run.index;
  }
}

TEST(MknlxOnWindows, RefusesDevicesAndDamagedArchivesAndKeepsTheOldIndex) {
  temp_dir dir;
  write_file(dir.file("NODELIST.TXT"), NODELIST);
  write_file(dir.file("NODELIST.Z02"), "PK\x03\x04 not a whole zip");
  write_file(dir.file("NODELIST.NLX"), OLD_INDEX);
  for (const char* device : {"NUL", "CON", "COM1.NLX"}) {
    const run_result r = run_mknlx(dir.path, {"-o", device, "NODELIST.TXT"});
    EXPECT_EQ(r.status, 1) << device;
    EXPECT_EQ(r.err.find("mknlx: " + std::string(device) + " is not a regular file"), 0U) << r.err;
  }
  const run_result damaged = run_mknlx(dir.path, {"NODELIST.Z02"});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find("NODELIST.Z02: "), std::string::npos) << damaged.err;
  EXPECT_EQ(read_file(dir.file("NODELIST.NLX")), OLD_INDEX);
}

// Windows compares names without regard to case, and Win32 drops a
// trailing dot or blank of a name: -o nodelist.009, "NODELIST.009." and
// "nodelist.009 " all name the new edition NODELIST.009 that the run
// writes, and are refused before anything is written: as a name taken for
// an edition, or, spelt with a trailing dot or blank, as the new edition.
TEST(MknlxOnWindows, OutputNamedAsTheNewEditionInAnyCaseIsRefused) {
  const std::string day_002 = ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002";
  const std::string day_009 = ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009";
  const std::string edition_002 = edition_text(day_002, "Zone,1\r\n,1\r\n");
  const std::string edition_009 = edition_text(day_009, "Zone,1\r\n,1\r\n,2\r\n");
  const std::string diff_009 = edition_002.substr(0, edition_002.find('\n') + 1) + "D1\r\nA1\r\n" +
                               edition_009.substr(0, edition_009.find('\n') + 1) +
                               "C2\r\nA1\r\n,2\r\n";
  for (const char* output : {"nodelist.009", "NodeList.009", ".\\nodelist.009", "NODELIST.009.",
                             "nodelist.009 ", "NODELIST.009. ."}) {
    temp_dir dir;
    write_file(dir.file("NODELIST.002"), edition_002);
    write_file(dir.file("NODEDIFF.009"), diff_009);
    const std::vector<std::string> before = dir_entries(dir.path);
    const run_result r = run_mknlx(dir.path, {"-o", output});
    EXPECT_EQ(r.status, 1) << output << ": " << r.err;
    const bool edition_name = std::string_view(output).ends_with("009");
    EXPECT_EQ(
        r.err,
        std::string("mknlx: ") + output +
            (edition_name ? " is a name that mknlx takes for an edition of NODELIST (NODELIST.nnn, "
                            "NODELIST.Znn): the index written there would be read as one by every "
                            "later run; give -o another name (no index written)\r\n"
                          : " is the new edition that this run writes (NODELIST.009) (no index "
                            "written)\r\n"));
    EXPECT_EQ(dir_entries(dir.path), before) << output;
  }
}

// For Nagios through NSClient++ and for windows_exporter's textfile
// collector: the check's one line (a text stream's CR LF), the metrics
// file with LF line ends alone, as the Prometheus format has them, written
// through a path with "\\".
TEST(MknlxOnWindows, ChecksAndWritesMetricsAsOnLinux) {
  const std::string day_009 = ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009";
  temp_dir dir;
  write_file(dir.file("NODELIST.009"), edition_text(day_009, "Zone,1\r\n,1\r\n"));
  fs::create_directory(fs::path(dir.path) / "textfile_inputs");
  run_options options;
  options.cwd = dir.path;
  options.env = {"GWT_NOW=1768212000"};  // 2026-01-12T10:00:00Z
  const run_result run =
      run_program({MKNLX_PATH, "--metrics", "textfile_inputs\\mknlx.prom"}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string metrics = read_file(dir.file("textfile_inputs/mknlx.prom"));
  EXPECT_EQ(metrics.find('\r'), std::string::npos);
  EXPECT_NE(metrics.find("\nfidonet_nodelist_nodes{list=\"NODELIST\"} 2\n"), std::string::npos)
      << metrics;
  EXPECT_NE(
      metrics.find("\nfidonet_nodelist_run_timestamp_seconds{list=\"NODELIST\"} 1768212000\n"),
      std::string::npos);

  const run_result check = run_program({MKNLX_PATH, "--check"}, options);
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out,
            "NODELIST OK - NODELIST.NLX holds NODELIST.009 of January 9, 2026 (3 days old), 2 "
            "nodes | age=259200s;691200;1296000;0 nodes=2;;;0\r\n");
}

}  // namespace
