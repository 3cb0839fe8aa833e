// mknlx as monitoring sees it: --check read as Nagios and Icinga read a
// plugin (through Debian's libmonitoring-plugin-perl), and the --metrics
// file as promtool and node_exporter's textfile collector read it.  The
// clock is GWT_NOW, so that the ages do not depend on the day the tests
// run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nodelist/edition.h"
#include "tests/test_lists.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// 10:00 UTC on a day of 2026 (1 is January 1).
std::string day_2026(int day) {
  return std::to_string((20454 + day - 1) * 86400LL + 36000);
}

// The weekly editions of one list: 009 with 59400 nodes (a zone, a net and
// 59398 nodes), 016 with one node more, and the nodediff between them.
std::string body_009() {
  std::string body =
      "Zone,1,North_America,Somewhere,Coord,1-1-1,9600\r\n"
      "Host,100,Net_100,Somewhere,Coord,1-1-2,9600\r\n";
  for (int node = 1; node <= 59398; ++node)
    body += "," + std::to_string(node) + ",Node,Somewhere,Sysop,-Unpublished-,300\r\n";
  return body;
}

const std::string DAY_009 = ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009";
const std::string DAY_016 = ";A FidoNet Nodelist for Friday, January 16, 2026 -- Day number 016";
const std::string DAY_023 = ";A FidoNet Nodelist for Friday, January 23, 2026 -- Day number 023";
const std::string DAY_030 = ";A FidoNet Nodelist for Friday, January 30, 2026 -- Day number 030";
const std::string NODE_59399 = ",59399,Node,Somewhere,Sysop,-Unpublished-,300\r\n";

const std::string EDITION_009 = edition_text(DAY_009, body_009());
const std::string EDITION_016 = edition_text(DAY_016, body_009() + NODE_59399);

std::string first_line_of(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}

// 009 -> 016: the new first line, and node 59399 at the end.
const std::string DIFF_016 = first_line_of(EDITION_009) + "D1\r\nA1\r\n" +
                             first_line_of(EDITION_016) + "C59400\r\nA1\r\n" + NODE_59399 + "\x1A";
// 023 -> 030, while 023 never came: the chain stops at 016.
const std::string DIFF_030 = first_line_of(edition_text(DAY_023, "Zone,1\r\n")) + "D1\r\nA1\r\n" +
                             first_line_of(edition_text(DAY_030, "Zone,1\r\n")) + "C1\r\n\x1A";

// mknlx with args in dir, at 10:00 UTC on the given day of 2026.
run_result mknlx_on(const fs::path& dir, int day, std::vector<std::string> args) {
  args.insert(args.begin(), MKNLX_PATH);
  run_options options;
  options.cwd = dir.string();
  options.env = {"GWT_NOW=" + day_2026(day)};
  return run_program(args, options);
}

// A command of the test machine (perl, promtool, node_exporter) with PATH.
run_result tool(const std::vector<std::string>& argv) {
  run_options options;
  options.env = {"PATH=/usr/bin:/bin:/usr/sbin:/sbin", "TMPDIR=/tmp"};
  return run_program(argv, options);
}

// The figures of a plugin's output as Monitoring::Plugin parses them, one
// "label value unit warn crit min max state" a line, once the helper has
// found the line as Nagios takes it; "SKIP" when the library is missing.
std::string nagios_reads(const temp_dir& tmp, const run_result& r) {
  const std::string out = tmp.file("plugin.out");
  write_file(out, r.out);
  const run_result p = tool(
      {"/usr/bin/perl", MONITOR_TESTS "/plugin_output_check.pl", std::to_string(r.status), out});
  if (p.status == 77)
    return "SKIP";
  EXPECT_EQ(p.status, 0) << p.err << r.out;
  return p.out;
}

bool plugin_library_missing(const temp_dir& tmp) {
  run_result none;
  none.status = 3;
  none.out = "X UNKNOWN - x\n";
  return nagios_reads(tmp, none) == "SKIP";
}

std::string figures(const std::string& age_state, long long age, long long nodes) {
  return "age " + std::to_string(age) + " s 691200 1296000 0 - " + age_state + "\nnodes " +
         std::to_string(nodes) + " - - - 0 - OK\n";
}

TEST(MknlxCheck, TheWeeklyRoutineAsMonitoringSeesIt) {
  temp_dir tmp;
  if (plugin_library_missing(tmp))
    GTEST_SKIP() << "libmonitoring-plugin-perl is not installed";
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "NODELIST.009", EDITION_009);

  struct step {
    const char* what;
    int day;                     // of January 2026
    const std::string* arrives;  // written as arrived_name before the check
    const char* arrived_name;
    bool run_first;  // mknlx runs (the weekly run) before the check
    int status;
    std::string line;
    std::string figures;
  };
  const std::vector<step> steps = {
      {"no index yet", 12, nullptr, "", false, 2,
       "NODELIST CRITICAL - NODELIST.NLX is missing; the newest on hand is NODELIST.009 of "
       "January 9, 2026 (3 days old), 59400 nodes | age=259200s;691200;1296000;0 nodes=59400;;;0",
       figures("OK", 259200, 59400)},
      {"compiled", 12, nullptr, "", true, 0,
       "NODELIST OK - NODELIST.NLX holds NODELIST.009 of January 9, 2026 (3 days old), 59400 "
       "nodes | age=259200s;691200;1296000;0 nodes=59400;;;0",
       figures("OK", 259200, 59400)},
      {"a nodediff came, the run is still to come", 16, &DIFF_016, "NODEDIFF.016", false, 2,
       "NODELIST CRITICAL - NODELIST.NLX is not the compile of the newest on hand, NODELIST.016 "
       "of January 16, 2026 (0 days old), 59401 nodes: mknlx has not run since it came, or failed "
       "| age=0s;691200;1296000;0 nodes=59401;;;0",
       figures("OK", 0, 59401)},
      {"the weekly run made NODELIST.016", 17, nullptr, "", true, 0,
       "NODELIST OK - NODELIST.NLX holds NODELIST.016 of January 16, 2026 (1 day old), 59401 "
       "nodes | age=86400s;691200;1296000;0 nodes=59401;;;0",
       figures("OK", 86400, 59401)},
      {"a week and a day on, the morning of the next run", 24, nullptr, "", false, 0,
       "NODELIST OK - NODELIST.NLX holds NODELIST.016 of January 16, 2026 (8 days old), 59401 "
       "nodes | age=691200s;691200;1296000;0 nodes=59401;;;0",
       figures("OK", 691200, 59401)},
      {"a run missed", 25, nullptr, "", false, 1,
       "NODELIST WARNING - NODELIST.NLX holds NODELIST.016 of January 16, 2026 (9 days old, more "
       "than 8), 59401 nodes | age=777600s;691200;1296000;0 nodes=59401;;;0",
       figures("WARNING", 777600, 59401)},
      {"a diff whose edition never came", 25, &DIFF_030, "NODEDIFF.030", true, 1,
       "NODELIST WARNING - NODEDIFF.030 fits no edition on hand; NODELIST.NLX holds NODELIST.016 "
       "of January 16, 2026 (9 days old, more than 8), 59401 nodes | "
       "age=777600s;691200;1296000;0 nodes=59401;;;0",
       figures("WARNING", 777600, 59401)},
      {"two weeks and more", 32, nullptr, "", false, 2,
       "NODELIST CRITICAL - NODEDIFF.030 fits no edition on hand; NODELIST.NLX holds "
       "NODELIST.016 of January 16, 2026 (16 days old, more than 15), 59401 nodes | "
       "age=1382400s;691200;1296000;0 nodes=59401;;;0",
       figures("CRITICAL", 1382400, 59401)},
  };
  for (const step& s : steps) {
    if (s.arrives != nullptr)
      write_file(work / s.arrived_name, *s.arrives);
    if (s.run_first) {
      ASSERT_NE(mknlx_on(work, s.day, {}).status, 1) << s.what;
    }
    const std::vector<std::string> before = dir_entries(work);
    const run_result r = mknlx_on(work, s.day, {"--check"});
    EXPECT_EQ(r.status, s.status) << s.what;
    EXPECT_EQ(r.out, s.line + "\n") << s.what;
    EXPECT_EQ(r.err, "") << s.what;
    EXPECT_EQ(nagios_reads(tmp, r), s.figures) << s.what;
    // The check writes nothing: no new edition, no index.
    EXPECT_EQ(dir_entries(work), before) << s.what;
  }
  // The limits are the operator's; -o names the index.
  fs::rename(work / "NODELIST.NLX", work / "INDEX.NLX");
  const run_result limits =
      mknlx_on(work, 25, {"--check", "-w", "10", "--critical=12.5", "-o", "INDEX.NLX"});
  EXPECT_EQ(limits.status, 1);
  EXPECT_EQ(limits.out,
            "NODELIST WARNING - NODEDIFF.030 fits no edition on hand; INDEX.NLX holds "
            "NODELIST.016 of January 16, 2026 (9 days old), 59401 nodes | "
            "age=777600s;864000;1080000;0 nodes=59401;;;0\n");
}

// What the weekly run would refuse is CRITICAL, with its message; an
// index that is no file cannot be compared.
TEST(MknlxCheck, WhatTheRunWouldRefuseIsCritical) {
  temp_dir tmp;
  if (plugin_library_missing(tmp))
    GTEST_SKIP() << "libmonitoring-plugin-perl is not installed";
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "NODELIST.009", EDITION_009);
  ASSERT_EQ(mknlx_on(work, 10, {}).status, 0);
  // The diff that fits, cut short: its result fails the CRC.
  write_file(work / "NODEDIFF.016", DIFF_016.substr(0, DIFF_016.size() - 10) + "\r\n\x1A");
  const run_result run = mknlx_on(work, 17, {});
  ASSERT_EQ(run.status, 1);
  const std::string why = run.err.substr(7, run.err.find(" (no index written)") - 7);

  const run_result r = mknlx_on(work, 17, {"--check"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "NODELIST CRITICAL - mknlx fails: " + why +
                       " | age=691200s;691200;1296000;0 nodes=59400;;;0\n");
  EXPECT_EQ(nagios_reads(tmp, r), figures("OK", 691200, 59400));
  fs::remove(work / "NODEDIFF.016");

  // The newest edition on hand fails its own CRC: the run fails on it.
  std::string bad = EDITION_016;
  bad[bad.rfind(",1,") + 1] = '2';
  write_file(work / "NODELIST.016", bad);
  const run_result bad_run = mknlx_on(work, 17, {});
  ASSERT_EQ(bad_run.status, 1);
  const std::string bad_why = bad_run.err.substr(7, bad_run.err.find(" (no index written)") - 7);
  const run_result crc = mknlx_on(work, 17, {"--check"});
  EXPECT_EQ(crc.status, 2);
  EXPECT_EQ(crc.out, "NODELIST CRITICAL - mknlx fails: " + bad_why +
                         " | age=86400s;691200;1296000;0 nodes=59401;;;0\n");
  nagios_reads(tmp, crc);
  fs::remove(work / "NODELIST.016");

  fs::remove(work / "NODELIST.NLX");
  fs::create_directory(work / "NODELIST.NLX");
  const run_result dir = mknlx_on(work, 17, {"--check"});
  EXPECT_EQ(dir.status, 2);
  EXPECT_EQ(dir.out,
            "NODELIST CRITICAL - NODELIST.NLX is not a regular file; the newest on hand is "
            "NODELIST.009 of January 9, 2026 (8 days old), 59400 nodes | "
            "age=691200s;691200;1296000;0 nodes=59400;;;0\n");
  nagios_reads(tmp, dir);
}

// Nothing to check, or a command line the check cannot take: UNKNOWN, its
// reason on the one line of standard output; --help and --version too.
TEST(MknlxCheck, UnknownWhenNoEditionCanBeHadOrTheCommandLineIsBad) {
  temp_dir tmp;
  if (plugin_library_missing(tmp))
    GTEST_SKIP() << "libmonitoring-plugin-perl is not installed";
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  struct unknown_case {
    std::vector<std::string> args;
    std::string line;
  };
  const unknown_case cases[] = {
      {{"--check"},
       "NODELIST UNKNOWN - NODELIST: no such file, and no edition NODELIST.nnn or NODELIST.Znn "
       "with a dated first line beside it"},
      {{"--check", "FSXNET"},
       "FSXNET UNKNOWN - FSXNET: no such file, and no edition FSXNET.nnn or FSXNET.Znn with a "
       "dated first line beside it"},
      {{"--check", "-w"}, "NODELIST UNKNOWN - option -w needs a number of days"},
      {{"-c", "1e3", "--check"},
       "NODELIST UNKNOWN - option -c: \"1e3\" is not a number of days (a number from 0: 8, 7.5)"},
      {{"--check", "--warning=-1"},
       "NODELIST UNKNOWN - option --warning: \"-1\" is not a number of days (a number from 0: 8, "
       "7.5)"},
      {{"--check", "--bogus"}, "NODELIST UNKNOWN - unknown option --bogus"},
      {{"--check", "--list"},
       "NODELIST UNKNOWN - --check takes no --list, --metrics, --force or --quiet"},
      {{"--check", "-q"},
       "NODELIST UNKNOWN - --check takes no --list, --metrics, --force or --quiet"},
  };
  for (const unknown_case& c : cases) {
    const run_result r = mknlx_on(work, 10, c.args);
    EXPECT_EQ(r.status, 3) << c.line;
    EXPECT_EQ(r.out, c.line + "\n");
    EXPECT_EQ(r.err, "") << c.line;
    EXPECT_EQ(nagios_reads(tmp, r), "") << c.line;
  }
  for (const char* option : {"--help", "--version"}) {
    const run_result r = mknlx_on(work, 10, {"--check", option});
    EXPECT_EQ(r.status, 3) << option;
    EXPECT_TRUE(r.out.starts_with("mknlx ") || r.out.starts_with("usage: mknlx")) << r.out;
  }
  // Without --check, -w is an error of the run.
  const run_result run = mknlx_on(work, 10, {"-w", "3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("mknlx: -w and -c go with --check\nusage: mknlx")) << run.err;
  EXPECT_EQ(dir_entries(work), std::vector<std::string>{});
}

// --- --metrics ------------------------------------------------------------

std::string promtool_says(const std::string& file) {
  const run_result r = tool({"/bin/sh", "-c", "promtool check metrics < \"$0\" 2>&1", file});
  return r.status == 0 ? "" : "status " + std::to_string(r.status) + ": " + r.out;
}

std::string metrics_of(long long edition, long long nodes, int status, long long run_day,
                       const char* stalled) {
  const std::string l = "{list=\"NODELIST\"} ";
  std::string text;
  if (edition != 0)
    text +=
        "# HELP fidonet_nodelist_edition_timestamp_seconds The publication date of the edition "
        "the index holds, as a Unix time (00:00 UTC of that day).\n"
        "# TYPE fidonet_nodelist_edition_timestamp_seconds gauge\n"
        "fidonet_nodelist_edition_timestamp_seconds" +
        l + std::to_string(edition) +
        "\n"
        "# HELP fidonet_nodelist_nodes The nodes the index lists from the list, counted as mknlx "
        "--list prints them.\n"
        "# TYPE fidonet_nodelist_nodes gauge\n"
        "fidonet_nodelist_nodes" +
        l + std::to_string(nodes) + "\n";
  text +=
      "# HELP fidonet_nodelist_run_timestamp_seconds When mknlx last ran, as a Unix time.\n"
      "# TYPE fidonet_nodelist_run_timestamp_seconds gauge\n"
      "fidonet_nodelist_run_timestamp_seconds" +
      l + day_2026(static_cast<int>(run_day)) +
      "\n"
      "# HELP fidonet_nodelist_run_status The exit status of mknlx's last run: 0 index written, "
      "2 written with a note to act on, 1 not written.\n"
      "# TYPE fidonet_nodelist_run_status gauge\n"
      "fidonet_nodelist_run_status" +
      l + std::to_string(status) + "\n";
  if (stalled != nullptr)
    text +=
        "# HELP fidonet_nodelist_stalled 1 when a nodediff waits for an edition that is not on "
        "hand.\n"
        "# TYPE fidonet_nodelist_stalled gauge\n"
        "fidonet_nodelist_stalled" +
        l + stalled + "\n";
  return text;
}

constexpr long long JANUARY_9 = 1767916800;
constexpr long long JANUARY_16 = JANUARY_9 + 7 * 86400LL;

// Each run writes its figures after it, a failed run its status (and the
// edition that the index still holds); promtool takes every file, and
// node_exporter serves the last one.
TEST(MknlxMetrics, EachRunWritesItsFiguresAFailedOneItsStatus) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  const fs::path textfiles = fs::path(tmp.path) / "node-exporter";
  fs::create_directory(work);
  fs::create_directory(textfiles);
  const std::string prom = (textfiles / "mknlx.prom").string();
  write_file(work / "NODELIST.009", EDITION_009);
  write_file(work / "NODEDIFF.016", DIFF_016);

  struct run_case {
    const char* what;
    int day;
    const std::string* arrives;
    const char* arrived_name;
    int status;
    std::string metrics;
  };
  // 016 -> 023, but the result's CRC is not the one its first line gives.
  const std::string bad_diff_023 =
      first_line_of(EDITION_016) + "D1\r\nA1\r\n" + DAY_023 + " : 00000\r\nC59401\r\n\x1A";
  const std::vector<run_case> runs = {
      {"the week's diff applied", 17, nullptr, "", 0, metrics_of(JANUARY_16, 59401, 0, 17, "0")},
      {"a diff whose edition never came", 31, &DIFF_030, "NODEDIFF.030", 2,
       metrics_of(JANUARY_16, 59401, 2, 31, "1")},
      {"a diff that fails: the index stays as it was", 32, &bad_diff_023, "NODEDIFF.023", 1,
       metrics_of(JANUARY_16, 59401, 1, 32, nullptr)},
  };
  for (const run_case& c : runs) {
    if (c.arrives != nullptr)
      write_file(work / c.arrived_name, *c.arrives);
    const run_result r = mknlx_on(work, c.day, {"-q", "--metrics", prom});
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(read_file(prom), c.metrics) << c.what;
    EXPECT_EQ(promtool_says(prom), "") << c.what;
    EXPECT_EQ(dir_entries(textfiles), std::vector<std::string>{"mknlx.prom"}) << c.what;
  }
  // node_exporter's textfile collector reads it whole.
  const std::string scraped = tmp.file("scrape.txt");
  const run_result scrape =
      tool({"/bin/bash", MONITOR_TESTS "/textfile_scrape.sh", textfiles.string(), scraped});
  if (scrape.status == 77)
    GTEST_SKIP() << scrape.err;
  ASSERT_EQ(scrape.status, 0) << scrape.err;
  const std::string served = read_file(scraped);
  for (const char* sample : {"fidonet_nodelist_nodes{list=\"NODELIST\"} 59401\n",
                             "fidonet_nodelist_run_status{list=\"NODELIST\"} 1\n",
                             "fidonet_nodelist_edition_timestamp_seconds{list=\"NODELIST\"} "
                             "1.7685216e+09\n"})
    EXPECT_NE(served.find(sample), std::string::npos) << sample << served;
}

// --metrics replaces only its own file, never the index or a list named
// by mistake (nothing is written then, status 1); a file it cannot write
// is said, and the index is written all the same (status 2).
TEST(MknlxMetrics, ReplacesOnlyItsOwnFileAndSaysAWriteThatFails) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "NODELIST.009", EDITION_009);
  write_file(work / "vesk.prom", "# HELP gateway_spool_jobs Jobs.\n");
  ASSERT_EQ(mknlx_on(work, 10, {}).status, 0);
  const std::string index = read_file(work / "NODELIST.NLX");
  write_file(work / "NODELIST.NLX", index + le_words({0xFFFF, 9}));

  struct refused_case {
    const char* metrics;
    std::string message;
  };
  const refused_case refused[] = {
      {"NODELIST.NLX", "mknlx: --metrics NODELIST.NLX is the index (no index written)\n"},
      {"NODELIST.009",
       "mknlx: --metrics NODELIST.009 holds something other than the metrics mknlx writes; it "
       "replaces only its own file or an empty one (no index written)\n"},
      {"vesk.prom",
       "mknlx: --metrics vesk.prom holds something other than the metrics mknlx writes; it "
       "replaces only its own file or an empty one (no index written)\n"},
      {".", "mknlx: --metrics . is not a regular file (no index written)\n"},
  };
  const std::vector<std::string> before = dir_entries(work);
  for (const refused_case& c : refused) {
    const run_result r = mknlx_on(work, 10, {"--metrics", c.metrics, "-q"});
    EXPECT_EQ(r.status, 1) << c.metrics;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(read_file(work / "NODELIST.NLX"), index + le_words({0xFFFF, 9})) << c.metrics;
    EXPECT_EQ(read_file(work / "NODELIST.009"), EDITION_009);
    EXPECT_EQ(read_file(work / "vesk.prom"), "# HELP gateway_spool_jobs Jobs.\n");
    EXPECT_EQ(dir_entries(work), before) << c.metrics;
  }

  const run_result r = mknlx_on(work, 10, {"-q", "--metrics", "gone/mknlx.prom"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.ends_with(
      "mknlx: cannot create a temporary file for gone/mknlx.prom: No such file or directory\n"))
      << r.err;
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), index);
}

}  // namespace
