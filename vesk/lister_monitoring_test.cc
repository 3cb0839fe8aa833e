// The built vesk as monitoring runs it, on every host: --check's status
// line and exit status, --metrics' file, and the command lines that
// scripts and monitoring must not take for an empty queue.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "vesk/lister_test_support.h"

namespace {

constexpr std::int64_t HOUR = 3600;

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Inbound: a job of two hours with its 5-byte data file; outbound: a job
// of half an hour with its 3-byte data file.
struct monitored_spool {
  temp_dir dir;
  std::int64_t now = unix_now();
  std::int64_t in_queued = now - 2 * HOUR - 30;
  std::int64_t out_queued = now - HOUR / 2 - 30;
  monitored_spool() {
    write_file(dir.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
    write_file(dir.file("0N0001.D"), "12345");
    write_file(dir.file("0A0001.XQT"), "C rmail joe\nF D.oursitA0001\n");
    write_file(dir.file("0A0001.DAT"), "abc");
    set_modification_time(dir.file("0N0001.X"), in_queued, 0);
    set_modification_time(dir.file("0A0001.XQT"), out_queued, 0);
  }
};

// The line without its line end, the ages in its performance data put as
// "N" (they grow while the test runs) and checked to be within a minute
// of the ages expected, in the order they stand.
std::string with_ages_checked(const std::string& out, const std::vector<std::int64_t>& ages) {
  const std::vector<std::string> lines = text_lines(out);
  EXPECT_EQ(lines.size(), 1U) << out;
  if (lines.empty())
    return {};
  const std::regex age("_oldest=([0-9]+)s");
  std::vector<std::int64_t> found;
  for (auto it = std::sregex_iterator(lines[0].begin(), lines[0].end(), age);
       it != std::sregex_iterator(); ++it)
    found.push_back(std::stoll((*it)[1]));
  EXPECT_EQ(found.size(), ages.size()) << lines[0];
  for (std::size_t i = 0; i < found.size() && i < ages.size(); ++i) {
    EXPECT_GE(found[i], ages[i]) << lines[0];
    EXPECT_LE(found[i], ages[i] + 60) << lines[0];
  }
  return std::regex_replace(lines[0], age, "_oldest=Ns");
}

TEST(VeskCheck, StatusLineAndStatusOfEachState) {
  monitored_spool spool;
  const std::int64_t in_age = 2 * HOUR + 30;
  const std::int64_t out_age = HOUR / 2 + 30;
  const std::string in_figures = "in_jobs=1;;;0 in_bytes=5B;;;0 in_oldest=Ns;";
  const std::string out_figures = "out_jobs=1;;;0 out_bytes=3B;;;0 out_oldest=Ns;";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string line;
    std::vector<std::int64_t> ages;
  } cases[] = {
      {{"--check"},
       0,
       "VESK OK - in: 1 job, 5 bytes, oldest 2 hours; out: 1 job, 3 bytes, oldest 30 minutes | " +
           in_figures + "43200;86400;0 in_missing=0;;;0 " + out_figures +
           "43200;86400;0 out_missing=0;;;0",
       {in_age, out_age}},
      {{"--check", "-w", "1"},
       1,
       "VESK WARNING - in: 1 job, 5 bytes, oldest 0N0001.X 2 hours (warning: more than 1 hour); "
       "out: 1 job, 3 bytes, oldest 30 minutes | " +
           in_figures + "3600;86400;0 in_missing=0;;;0 " + out_figures +
           "3600;86400;0 out_missing=0;;;0",
       {in_age, out_age}},
      // The limits stand before --check as well, as --critical=HOURS too.
      {{"-c", "1.5", "--check", "in"},
       2,
       "VESK CRITICAL - in: 1 job, 5 bytes, oldest 0N0001.X 2 hours (critical: more than 1.5 "
       "hours) | " +
           in_figures + "43200;5400;0 in_missing=0;;;0",
       {in_age}},
      {{"--check", "--critical=1.5", "--warning", "0.25", "OUT"},
       1,
       "VESK WARNING - out: 1 job, 3 bytes, oldest 0A0001.XQT 30 minutes (warning: more than "
       "0.25 hours) | " +
           out_figures + "900;5400;0 out_missing=0;;;0",
       {out_age}},
  };
  for (const auto& c : cases) {
    const run_result r = vesk(spool.dir, c.args);
    EXPECT_EQ(with_ages_checked(r.out, c.ages), c.line);
    EXPECT_EQ(r.status, c.status) << c.line;
    EXPECT_EQ(r.err, "") << c.line;
  }

  // A missing data file is a fault without a threshold: WARNING, naming
  // the job.
  std::filesystem::remove(spool.dir.file("0N0001.D"));
  const run_result missing = vesk(spool.dir, {"--check", "in"});
  EXPECT_EQ(with_ages_checked(missing.out, {in_age}),
            "VESK WARNING - in: 1 job, 0 bytes, 1 data file missing (0N0001.X), oldest 2 hours | "
            "in_jobs=1;;;0 in_bytes=0B;;;0 in_oldest=Ns;43200;86400;0 in_missing=1;;;0");
  EXPECT_EQ(missing.status, 1);
  temp_dir empty;
  const run_result none = vesk(empty, {"--check"});
  EXPECT_EQ(text_lines(none.out),
            std::vector<std::string>{
                "VESK OK - in: 0 jobs, 0 bytes; out: 0 jobs, 0 bytes | in_jobs=0;;;0 "
                "in_bytes=0B;;;0 in_oldest=0s;43200;86400;0 in_missing=0;;;0 out_jobs=0;;;0 "
                "out_bytes=0B;;;0 out_oldest=0s;43200;86400;0 out_missing=0;;;0"});
  EXPECT_EQ(none.status, 0);
}

TEST(VeskCheck, UnknownWhenTheCheckCannotBeMade) {
  monitored_spool spool;
  const std::string hint = " (vesk --help shows the options)";
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string line;
  } cases[] = {
      {{"--check"},
       {"MYFEED=feedsite"},
       "VESK UNKNOWN - no UUCP site name of our own: MYSITE is not set" + hint},
      {{"--check"},
       {"MYFEED=", "MYSITE=oursite"},
       "VESK UNKNOWN - no UUCP site name of the feed: MYFEED is empty" + hint},
      {{"--check", "in", ""},
       BOTH_NAMES,
       "VESK UNKNOWN - no UUCP site name of the feed: remotename is empty" + hint},
      {{"--check", "inn"}, BOTH_NAMES, "VESK UNKNOWN - in or out expected, not: inn" + hint},
      {{"--check", "-w", "12h"},
       BOTH_NAMES,
       "VESK UNKNOWN - -w needs a number of hours, not: 12h" + hint},
      {{"--critical=-1", "--check"},
       BOTH_NAMES,
       "VESK UNKNOWN - --critical needs a number of hours, not: -1" + hint},
      {{"--check", "-c"}, BOTH_NAMES, "VESK UNKNOWN - a number of hours must follow: -c" + hint},
      {{"--check", "--summary"},
       BOTH_NAMES,
       "VESK UNKNOWN - --check does not go with: --summary" + hint},
      {{"--older-than=2", "--check"},
       BOTH_NAMES,
       "VESK UNKNOWN - --check does not go with: --older-than" + hint},
      {{"--check", "--metrics", "x.prom"},
       BOTH_NAMES,
       "VESK UNKNOWN - --check does not go with: --metrics" + hint},
      {{"--jsn", "--check"}, BOTH_NAMES, "VESK UNKNOWN - unknown option: --jsn" + hint},
      {{"--check", "--version"},
       BOTH_NAMES,
       "VESK UNKNOWN - an option only when given alone: --version" + hint},
  };
  for (const auto& c : cases) {
    const run_result r = vesk(spool.dir, c.args, c.env);
    EXPECT_EQ(text_lines(r.out), std::vector<std::string>{c.line});
    EXPECT_EQ(r.err, "") << c.line;
    EXPECT_EQ(r.status, 3) << c.line;
  }
  // Asked for its help, a plugin has checked nothing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "--help"}, {"--help", "--check"}}) {
    const run_result help = vesk(spool.dir, args);
    EXPECT_NE(help.out.find("--check "), std::string::npos) << help.out;
    EXPECT_EQ(help.status, 3);
  }
  // -w and -c are options of --check only: elsewhere "-w" is what it
  // always was, an unknown direction word.
  EXPECT_TRUE(vesk(spool.dir, {"-w", "5"}).out.starts_with("Usage:"));
  EXPECT_EQ(vesk(spool.dir, {"-w", "5"}).status, 0);
  const run_result summary = vesk(spool.dir, {"--summary", "-w", "5"});
  EXPECT_TRUE(summary.err.starts_with("vesk: in or out expected, not: -w")) << summary.err;
  EXPECT_EQ(summary.status, 1);
  const run_result warning = vesk(spool.dir, {"--warning", "5"});
  EXPECT_TRUE(warning.err.starts_with("vesk: an option of --check only: --warning")) << warning.err;
  EXPECT_EQ(warning.status, 1);
}

// Options for scripts and monitoring exist so that a misconfigured check
// does not read as "all well": there a command line that would bring the
// usage text (status 0) is an error.
TEST(VeskOptions, ACommandLineThatBringsTheUsageTextIsAnErrorForScriptsAndMonitoring) {
  temp_dir spool;
  temp_dir out;
  const std::string metrics = out.file("vesk.prom");
  const std::vector<std::vector<std::string>> option_sets = {
      {"--summary"}, {"--json"}, {"--older-than", "1"}, {"--metrics", metrics}, {"--check"}};
  const struct {
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string message;
  } unusable[] = {
      {{}, {}, "no UUCP site name of our own: MYSITE is not set"},
      {{"MYSITE=oursite"}, {"in"}, "no UUCP site name of the feed: MYFEED is not set"},
      {BOTH_NAMES, {"out", "feedsite", ""}, "no UUCP site name of our own: ourname is empty"},
      {{"MYSITE=", "MYFEED=feedsite"}, {}, "no UUCP site name of our own: MYSITE is empty"},
      {BOTH_NAMES, {"i"}, "in or out expected, not: i"},
      {BOTH_NAMES, {""}, "in or out expected, not: "},
      {BOTH_NAMES, {"--version"}, "an option only when given alone: --version"},
  };
  for (const auto& options : option_sets) {
    const bool check = options[0] == "--check";
    for (const auto& u : unusable) {
      std::vector<std::string> args = options;
      args.insert(args.end(), u.args.begin(), u.args.end());
      const run_result r = vesk(spool, args, u.env);
      const std::string what = options[0] + " with " + u.message;
      if (check) {
        EXPECT_TRUE(r.out.starts_with("VESK UNKNOWN - " + u.message)) << what << ": " << r.out;
        EXPECT_EQ(r.status, 3) << what;
      } else {
        EXPECT_EQ(r.out, "") << what;
        EXPECT_TRUE(r.err.starts_with("vesk: " + u.message)) << what << ": " << r.err;
        EXPECT_EQ(r.status, 1) << what;
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(metrics));
}

TEST(VeskMetrics, WritesTheFiguresOfEachDirectionAsOneFile) {
  monitored_spool spool;
  temp_dir out;
  const std::string path = out.file("vesk.prom");
  const run_result r = vesk(spool.dir, {"--metrics", path});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  const std::string in_queued = std::to_string(spool.in_queued);
  const std::string out_queued = std::to_string(spool.out_queued);
  // The file is the format's, line feeds on every host.
  EXPECT_EQ(read_file(path),
            "# HELP gateway_spool_jobs Jobs waiting in the gateway's UUCP spool (execute files "
            "with a command and a file).\n"
            "# TYPE gateway_spool_jobs gauge\n"
            "gateway_spool_jobs{direction=\"in\"} 1\n"
            "gateway_spool_jobs{direction=\"out\"} 1\n"
            "# HELP gateway_spool_bytes Bytes of the waiting jobs' data files that are there.\n"
            "# TYPE gateway_spool_bytes gauge\n"
            "gateway_spool_bytes{direction=\"in\"} 5\n"
            "gateway_spool_bytes{direction=\"out\"} 3\n"
            "# HELP gateway_spool_missing_data_files Waiting jobs whose data file is missing.\n"
            "# TYPE gateway_spool_missing_data_files gauge\n"
            "gateway_spool_missing_data_files{direction=\"in\"} 0\n"
            "gateway_spool_missing_data_files{direction=\"out\"} 0\n"
            "# HELP gateway_spool_oldest_job_timestamp_seconds When the oldest waiting job was "
            "queued (its execute file's modification time), in Unix seconds; absent when none "
            "waits.\n"
            "# TYPE gateway_spool_oldest_job_timestamp_seconds gauge\n"
            "gateway_spool_oldest_job_timestamp_seconds{direction=\"in\"} " +
                in_queued +
                "\n"
                "gateway_spool_oldest_job_timestamp_seconds{direction=\"out\"} " +
                out_queued + "\n");

  // One direction named: its samples alone.  No job waits: no timestamp.
  std::filesystem::remove(spool.dir.file("0A0001.XQT"));
  ASSERT_EQ(vesk(spool.dir, {"--metrics=" + path, "out"}).status, 0);
  const std::string outbound = read_file(path);
  EXPECT_NE(outbound.find("gateway_spool_jobs{direction=\"out\"} 0\n"), std::string::npos);
  EXPECT_EQ(outbound.find("direction=\"in\""), std::string::npos) << outbound;
  EXPECT_EQ(outbound.find("gateway_spool_oldest_job_timestamp_seconds"), std::string::npos)
      << outbound;

  // A file that cannot be written: the message, status 1, and the one
  // written before stays as it was.
  std::filesystem::create_directory(out.file("dir.prom"));
  for (const std::string& bad : {out.file("dir.prom"), out.file("none/vesk.prom")}) {
    const run_result failed = vesk(spool.dir, {"--metrics", bad});
    EXPECT_TRUE(failed.err.starts_with("vesk: ")) << failed.err;
    EXPECT_NE(failed.err.find(bad.substr(bad.rfind('/') + 1)), std::string::npos) << failed.err;
    EXPECT_EQ(failed.status, 1);
  }
  EXPECT_EQ(read_file(path), outbound);
  const run_result empty_name = vesk(spool.dir, {"--metrics", ""});
  EXPECT_TRUE(empty_name.err.starts_with("vesk: --metrics needs a file name")) << empty_name.err;
  EXPECT_EQ(empty_name.status, 1);
  const run_result no_name = vesk(spool.dir, {"--metrics"});
  EXPECT_TRUE(no_name.err.starts_with("vesk: a file name must follow: --metrics")) << no_name.err;
  EXPECT_EQ(no_name.status, 1);
  const run_result with_summary = vesk(spool.dir, {"--metrics", path, "--summary"});
  EXPECT_TRUE(with_summary.err.starts_with("vesk: --metrics does not go with: --summary"))
      << with_summary.err;
  EXPECT_EQ(with_summary.status, 1);
}

// The rename would lose whatever FILE held: a file named by mistake (a
// list, another program's metrics, a few bytes) is kept with a message
// and status 1; an empty file and vesk's own earlier metrics are replaced.
TEST(VeskMetrics, ReplacesOnlyItsOwnFileOrAnEmptyOne) {
  monitored_spool spool;
  temp_dir out;
  const std::string path = out.file("vesk.prom");
  for (const char* kept :
       {";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 12345\r\n",
        "# HELP node_textfile_mtime_seconds Unixtime mtime of textfiles successfully read.\n",
        "# HELP gateway_spool", "x"}) {
    write_file(path, kept);
    const run_result r = vesk(spool.dir, {"--metrics", path});
    EXPECT_EQ(r.err, with_line_ends("vesk: --metrics " + path +
                                    " holds something other than the metrics vesk writes; it "
                                    "replaces only its own file or an empty one\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(path), std::string(kept));
  }
  write_file(path, "");
  ASSERT_EQ(vesk(spool.dir, {"--metrics", path, "in"}).status, 0);
  EXPECT_TRUE(read_file(path).starts_with("# HELP gateway_spool_jobs ")) << read_file(path);
  const run_result again = vesk(spool.dir, {"--metrics", path});
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(read_file(path).find("direction=\"out\""), std::string::npos) << read_file(path);
}

// Of jobs queued in one second the one of the earliest nanoseconds, and of
// two of the same time the first by name, whatever the directory's order:
// so every host names the same job.  (Windows keeps 100-ns ticks.)
TEST(VeskOldest, IsTheEarliestToTheNanosecondThenTheFirstByName) {
  temp_dir spool;
  const std::int64_t second = unix_now() - 2 * HOUR;
  const struct {
    const char* job;
    std::uint32_t nanoseconds;
  } jobs[] = {{"0N0001.X", 500'000'000}, {"0N0009.X", 100}, {"0N0003.X", 100}, {"0N0002.X", 200}};
  for (const auto& j : jobs) {
    write_file(spool.file(j.job), "C rnews\nF D.feedsitN0001\n");
    set_modification_time(spool.file(j.job), second, j.nanoseconds);
  }
  write_file(spool.file("0N0001.D"), "x");
  const run_result summary = vesk(spool, {"--summary", "in"});
  EXPECT_TRUE(summary.out.starts_with("in: 4 jobs, 4 bytes, oldest 0N0003.X, 0 days 2 hours"))
      << summary.out;
  const run_result check = vesk(spool, {"--check", "-w", "1", "in"});
  EXPECT_NE(check.out.find("oldest 0N0003.X 2 hours"), std::string::npos) << check.out;
  EXPECT_EQ(check.status, 1);
}

}  // namespace
