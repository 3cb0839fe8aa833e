// The built vesk as every host runs it: data files found by their DOS
// names in any case, and execute files exactly as Taylor UUCP writes them
// (see testdata/taylor).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/test_support.h"
#include "vesk/lister_test_support.h"

namespace {

// Fills temporary spools, runs the built lister in them and checks rows, JSON lines, summaries and
// exit statuses. The first two tests look at how data files are found and at sample spools copied
// from the test data. The option tests mostly share one spool whose execute files are dated
// relative to a clock reading taken while it is built, so the run has to follow soon after. Rows
// are compared as multisets and JSON lines by job name, since directory order is the host's.
TEST(VeskJobs, FindsDataFilesByDosShortNamesAndByAnyCase) {
  temp_dir spool;
  write_file(spool.file("1.X"), "C rnews\nF D.fxxxxxxA1234\n");
  // The munged name 0XXXXXXA1234.D is found here through its base cut to eight characters,
  // 0XXXXXXA. The row still shows the munged name, with this file's 5 bytes.
  write_file(spool.file("0XXXXXXA.D"), "short");
  write_file(spool.file("2.x"), "C rmail\nI D.feedsitQ0002\n");
  write_file(spool.file("0q0002.d"), "lower");
  write_file(spool.file("3.X"), "C uucp\nF D.feedsitLONGNAMEOFAFILE\n");
  // A long name must also match whole, whatever its case; the row keeps the munger's capitals.
  write_file(spool.file("0longnameofafile.d"), "long name");
  write_file(spool.file("4.XQT"), "C rmail joe\nF D.oursitA0001\n");
  write_file(spool.file("0A0001.DAT"), "hello");
  EXPECT_EQ(
      rows_of(vesk(spool, {"in"}).out),
      (std::multiset<std::string>{row("0XXXXXXA1234.D", 5, "rnews"), row("0Q0002.D", 5, "rmail"),
                                  row("0LONGNAMEOFAFILE.D", 9, "uucp")}));
  // An outbound name gets "at" appended to the munged 0A0001.D, which gives 0A0001.Dat and matches
  // 0A0001.DAT on disk. With a single job the whole output can be compared.
  EXPECT_EQ(vesk(spool, {"out"}).out, OUTBOUND_HEADER + row("0A0001.Dat", 5, "rmail joe"));
}

TEST(VeskTaylorSpool, ListsTheJobsTaylorUucpWrites) {
  temp_dir spool;
  std::filesystem::copy(VESK_TESTDATA "/taylor", spool.path,
                        std::filesystem::copy_options::recursive);
  // Site names given as arguments replace those from MYFEED and MYSITE.
  const run_result in = vesk(spool, {"in", "feedsite", "oursite"});
  EXPECT_EQ(rows_of(in.out), (std::multiset<std::string>{
                                 row("GD0001.D", 243, "rnews"),
                                 row("0A0002.D", 151, "rmail user@example.org"),
                                 missing_row("0N0003.D"),
                                 row("0N0006.D", 23, "cat part1 part2"),
                                 row("0N0009.D", 151, "cat - part2"),
                             }));
  temp_dir outbound;
  // The lister reads only its current directory, so the outbound files get a spool of their own
  // for the second run.
  std::filesystem::copy(VESK_TESTDATA "/taylor/outbound", outbound.path);
  const run_result out = vesk(outbound, {"out", "feedsite", "oursite"});
  EXPECT_EQ(rows_of(out.out), (std::multiset<std::string>{
                                  row("GD0001.Dat", 243, "rnews"),
                                  row("0N0009.Dat", 151, "cat - part2"),
                              }));
}

// --- Options: ages, JSON, summaries ---

std::int64_t unix_now() {
  // Read the same way as the lister's own listing_now, in whole seconds, so the two can be
  // compared directly.
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Dates a file's modification time at a Unix time.
void set_mtime(const std::string& path, std::int64_t unix_seconds) {
  // The file clock may count from another epoch than the system clock, hence the conversion.
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds{
                                             std::chrono::seconds{unix_seconds}}));
}

constexpr std::int64_t HOUR = 3600;
// The tests need this moment to lie more than a day but less than 100000 hours in the past: it
// must pass the 24-hour limit and fail the 100000-hour one.
constexpr std::int64_t QUEUED_2026_12_16 = 1797415200;  // 2026-12-16T10:00:00Z

// The JSON lines of a listing by their "job" (directory order is the
// host's).
std::map<std::string, nlohmann::json> json_jobs(const std::string& out) {
  std::map<std::string, nlohmann::json> jobs;
  for (const std::string& line : text_lines(out)) {
    // Parsing throws on text that is not JSON, so a banner or header on standard output would fail
    // the test.
    const nlohmann::json job = nlohmann::json::parse(line);
    jobs[job["job"].get<std::string>()] = job;
  }
  return jobs;
}

// Inbound: a day-old job with its file, a job from 2026-12-16 whose file is
// missing and whose command is Latin-1, a job of an hour and one of no
// command; outbound: a two-day-old and a new job.
struct aged_spool {
  temp_dir dir;
  // Taken before the run, so an age the lister reports is this long or slightly longer, if the
  // clock is not set back.
  std::int64_t now = unix_now();
  aged_spool() {
    write_file(dir.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
    write_file(dir.file("0N0001.D"), std::string(104, 'n'));
    write_file(dir.file("0N0002.X"), "C rmail caf\xe9\nF D.feedsitN0002\n");
    write_file(dir.file("0N0003.X"), "C rnews\nF D.feedsitN0003\n");
    write_file(dir.file("0N0003.D"), "12");
    // Has no C line and so must give no row. It is dated as the oldest inbound job, so a summary
    // that counted it would name it instead of 0N0002.X.
    write_file(dir.file("0N0004.X"), "F D.feedsitN0001\n");
    write_file(dir.file("0A0001.XQT"), "C rmail joe\nF D.oursitA0001\n");
    write_file(dir.file("0A0001.DAT"), std::string(100, 'a'));
    write_file(dir.file("0A0002.XQT"), "C rnews\nF D.oursitA0002\n");
    write_file(dir.file("0A0002.DAT"), "1");
    // An age of 86460 seconds is over 24 hours (86400) but under 24.02 hours (86472), which leaves
    // about 12 seconds for the run to start.
    set_mtime(dir.file("0N0001.X"), now - 24 * HOUR - 60);
    set_mtime(dir.file("0N0002.X"), QUEUED_2026_12_16);
    // 59 minutes old: over the half-hour limit used below, but under a full hour.
    set_mtime(dir.file("0N0003.X"), now - HOUR + 60);
    set_mtime(dir.file("0N0004.X"), QUEUED_2026_12_16 - 1000);
    set_mtime(dir.file("0A0001.XQT"), now - 48 * HOUR - 60);
    set_mtime(dir.file("0A0002.XQT"), now - 60);
  }
};

// Within a few seconds of the age expected (the run takes a moment).
void expect_age(const nlohmann::json& age, std::int64_t expected, const std::string& what) {
  // A fatal assertion leaves only this helper, not the calling test; it keeps get from being tried
  // on a null age.
  ASSERT_TRUE(age.is_number_integer()) << what;
  EXPECT_GE(age.get<std::int64_t>(), expected) << what;
  EXPECT_LE(age.get<std::int64_t>(), expected + 30) << what;
}

TEST(VeskOptions, JsonGivesOneObjectALineForEachRow) {
  aged_spool spool;
  const run_result r = vesk(spool.dir, {"--json", "in"});
  EXPECT_EQ(r.err, "");  // no banner
  EXPECT_EQ(r.status, 0);
  const auto jobs = json_jobs(r.out);
  // Three of the four inbound execute files give a row. Stopping here on a wrong count keeps the
  // lookups below from throwing on an absent job.
  ASSERT_EQ(jobs.size(), 3U) << r.out;
  const nlohmann::json& a = jobs.at("0N0001.X");
  EXPECT_EQ(a["direction"], "in");
  EXPECT_EQ(a["file"], "0N0001.D");
  EXPECT_EQ(a["size"], 104);
  EXPECT_EQ(a["command"], "rnews");
  expect_age(a["age_seconds"], 24 * HOUR + 60, "day-old job");
  const nlohmann::json& b = jobs.at("0N0002.X");
  EXPECT_TRUE(b["size"].is_null());
  EXPECT_EQ(b["file"], "0N0002.D");
  // The Latin-1 byte e9 is not valid UTF-8 here, so the JSON carries the replacement character
  // U+FFFD, encoded as ef bf bd.
  EXPECT_EQ(b["command"], "rmail caf\xef\xbf\xbd");
  EXPECT_EQ(b["queued"], "2026-12-16T10:00:00Z");
  expect_age(b["age_seconds"], spool.now - QUEUED_2026_12_16, "job of 2026-12-16");
  // The keys in the order they are written.
  EXPECT_TRUE(r.out.find(R"({"direction":"in","job":"0N0003.X","file":"0N0003.D","size":2,)"
                         R"("command":"rnews","queued":")") != std::string::npos)
      << r.out;

  const run_result out = vesk(spool.dir, {"--json"});  // outbound by default
  const auto out_jobs = json_jobs(out.out);
  ASSERT_EQ(out_jobs.size(), 2U) << out.out;
  EXPECT_EQ(out_jobs.at("0A0001.XQT")["file"], "0A0001.Dat");
  EXPECT_EQ(out_jobs.at("0A0001.XQT")["direction"], "out");
}

TEST(VeskOptions, OlderThanKeepsTheOldJobsAndSaysSoInTheStatus) {
  aged_spool spool;
  // The 59-minute job is too young and the one without a command shows nothing, which leaves two
  // rows. Status 2 reports that old jobs were found.
  const run_result day = vesk(spool.dir, {"--older-than", "24", "in"});
  EXPECT_EQ(rows_of(day.out),
            (std::multiset<std::string>{row("0N0001.D", 104, "rnews"), missing_row("0N0002.D")}));
  EXPECT_TRUE(day.out.starts_with(INBOUND_HEADER));
  EXPECT_NE(day.err.find("VESK"), std::string::npos);  // the banner, as always
  EXPECT_EQ(day.status, 2);
  // 24 hours and 60 seconds is not more than 24.02 hours.
  EXPECT_EQ(json_jobs(vesk(spool.dir, {"--older-than=24.02", "--json", "in"}).out).size(), 1U);
  // No job is that old: the header still appears, and the status falls back to 0.
  const run_result none = vesk(spool.dir, {"--older-than", "100000", "in"});
  EXPECT_EQ(none.out, INBOUND_HEADER);
  EXPECT_EQ(none.status, 0);
  const run_result all = vesk(spool.dir, {"--older-than", "0.5", "--json", "in"});
  EXPECT_EQ(json_jobs(all.out).size(), 3U) << all.out;
  EXPECT_EQ(all.status, 2);
}

TEST(VeskOptions, SummaryCountsTheRowsOfEachDirection) {
  aged_spool spool;
  const struct {
    std::vector<std::string> args;
    // Prefixes of the expected lines, so the part of an age that depends on the time of day can be
    // left out.
    std::vector<std::string> lines;
    int status;
  } cases[] = {
      {{"--summary"},
       {"out: 2 jobs, 101 bytes, oldest 0A0001.XQT, 2 days 0 hours",
        "in: 3 jobs, 106 bytes, oldest 0N0002.X, " +
            std::to_string((spool.now - QUEUED_2026_12_16) / (24 * HOUR)) + " days"},
       0},
      {{"--summary", "in"}, {"in: 3 jobs, 106 bytes, oldest 0N0002.X"}, 0},
      {{"--older-than", "1", "--summary", "out"},
       {"out: 1 job, 100 bytes, oldest 0A0001.XQT, 2 days 0 hours"},
       2},
      {{"--summary", "--older-than", "1000000"},
       {"out: 0 jobs, 0 bytes", "in: 0 jobs, 0 bytes"},
       0},
  };
  // A job with a missing data file counts as a job but adds no bytes: inbound gives 104 + 2 = 106
  // over three jobs, outbound 100 + 1 = 101 over two.
  for (const auto& c : cases) {
    const run_result r = vesk(spool.dir, c.args);
    const std::vector<std::string> lines = text_lines(r.out);
    ASSERT_EQ(lines.size(), c.lines.size()) << r.out;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(lines[i].starts_with(c.lines[i])) << lines[i];
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const run_result json = vesk(spool.dir, {"--summary", "--json"});
  const std::vector<std::string> lines = text_lines(json.out);
  ASSERT_EQ(lines.size(), 2U) << json.out;
  const nlohmann::json out = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(out["direction"], "out");
  EXPECT_EQ(out["jobs"], 2);
  EXPECT_EQ(out["bytes"], 101);
  EXPECT_EQ(out["oldest_job"], "0A0001.XQT");
  expect_age(out["oldest_age_seconds"], 48 * HOUR + 60, "oldest outbound job");
  // Exponent notation is refused, while the plain 1000000 above is accepted.
  const run_result empty = vesk(spool.dir, {"--summary", "--json", "--older-than", "1e9"});
  EXPECT_EQ(empty.status, 1);  // not a number of hours
  temp_dir no_jobs;
  EXPECT_EQ(text_lines(vesk(no_jobs, {"--json", "--summary", "in"}).out),
            (std::vector<std::string>{R"({"direction":"in","jobs":0,"bytes":0,"oldest_job":null,)"
                                      R"("oldest_age_seconds":null})"}));
}

TEST(VeskOptions, RefusesBadOptionsAndTakesNoneAfterTheDirectionWord) {
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--jsn", "in"}, "vesk: unknown option: --jsn"},
      {{"--"}, "vesk: unknown option: --"},
      {{"--older-than"}, "vesk: a number of hours must follow: --older-than"},
      {{"--older-than", "-1", "in"}, "vesk: --older-than needs a number of hours, not: -1"},
      {{"--older-than=1d"}, "vesk: --older-than needs a number of hours, not: 1d"},
      {{"--older-than24", "in"}, "vesk: unknown option: --older-than24"},
      {{"--json", "--older-than", "in"}, "vesk: --older-than needs a number of hours, not: in"},
  };
  for (const auto& c : cases) {
    const run_result r = vesk(spool, c.args);
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_TRUE(r.err.starts_with(c.message)) << r.err;
    EXPECT_EQ(r.status, 1) << c.message;
  }
  // After the direction word an argument is a site name: here the feed.
  const run_result site = vesk(spool, {"in", "--json"});
  EXPECT_EQ(site.out, INBOUND_HEADER + missing_row("MUNGE_ER"));
  EXPECT_NE(site.err.find("TAMBRE_MUNGER(D.feedsitN0001,--json,oursite)"), std::string::npos);
  EXPECT_EQ(site.status, 0);
  // A word of one dash is no option: the direction word, which gives the
  // usage text, as it always did.
  const run_result dash = vesk(spool, {"-json", "in"});
  EXPECT_TRUE(dash.out.starts_with(with_line_ends("Usage:   VESK [in/out] remotename ourname\n")))
      << dash.out;
  EXPECT_EQ(dash.status, 0);
  // --help among options is the help text, with the options.
  EXPECT_NE(vesk(spool, {"--json", "--help"}).out.find("--older-than HOURS"), std::string::npos);
}

}  // namespace
