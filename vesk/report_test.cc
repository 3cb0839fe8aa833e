#include "vesk/report.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(VeskReport, WritesTimesAsUtcIso8601) {
  EXPECT_EQ(utc_timestamp(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(utc_timestamp(1797415200), "2026-12-16T10:00:00Z");
  // This second and the one two lines down lie 86401 apart, which leaves room for the whole of 29
  // February between them.
  EXPECT_EQ(utc_timestamp(951782399), "2000-02-28T23:59:59Z");
  EXPECT_EQ(utc_timestamp(951868800), "2000-03-01T00:00:00Z");  // after a leap day
  // Days must be rounded down, not towards zero: -1 is day -1 plus 86399 seconds. Rounding towards
  // zero would give day 0 and a negative time of day.
  EXPECT_EQ(utc_timestamp(-1), "1969-12-31T23:59:59Z");
  // A file system can hold any 64-bit time; the form holds four digits.
  constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t LEAST = std::numeric_limits<std::int64_t>::min();
  const struct {
    std::int64_t unix_seconds;
    const char* text;
  } edges[] = {
      {-62167219200, "0000-01-01T00:00:00Z"},
      {253402300799, "9999-12-31T23:59:59Z"},
      {-62167219201, ""},
      {253402300800, ""},
      {LEAST, ""},
      {MOST, ""},
  };
  for (const auto& e : edges)
    EXPECT_EQ(utc_timestamp(e.unix_seconds), e.text) << e.unix_seconds;

  // The rows sit on both sides of the overflow test. For LEAST at -1, MOST + LEAST is -1 and now
  // is not above it, so the subtraction runs and gives exactly MOST. For -1 at MOST the true age
  // is one more than fits, so it is held at MOST.
  const struct {
    std::int64_t unix_seconds, now, age;
  } ages[] = {
      {100, 820100, 820000},     {200, 100, 0},  // a time to come is no age
      {LEAST, 1797415200, MOST}, {LEAST, -1, MOST}, {LEAST + 1, 0, MOST},
      {-1, MOST, MOST},          {MOST, LEAST, 0},
  };
  for (const auto& a : ages)
    EXPECT_EQ(age_at(a.unix_seconds, a.now), a.age) << a.unix_seconds << " at " << a.now;
  // The age of a time beyond the form still counts.
  const job_report job{true, "A.X", "0A.D", false, 0, "rnews", true, LEAST, MOST};
  EXPECT_NE(job_json_line(job).find(R"("queued":null,"age_seconds":9223372036854775807})"),
            std::string::npos)
      << job_json_line(job);
}

TEST(VeskReport, ReadsHoursAsNonNegativeDecimalNumbers) {
  const struct {
    const char* text;
    bool good;
    std::int64_t seconds;
  } cases[] = {
      {"24", true, 86400},
      {"1.5", true, 5400},
      {".5", true, 1800},
      {"2.", true, 7200},
      {"0", true, 0},
      {"0.1", true, 360},   // exactly: 360 seconds are not more than 0.1 hours
      {"0.0001", true, 0},  // 0.36 seconds: a job of one second is older
      {"1.99999999999999999999", true, 7199},
      {"", false, 0},
      {"-1", false, 0},
      {"1e3", false, 0},
      {"1.2.3", false, 0},
      {".", false, 0},
      {" 1", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"1h", false, 0},
      {"+1", false, 0},
      {"0x10", false, 0},
      // More hours than seconds can count: older than any job.
      {"3000000000000000", true, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) {
    std::int64_t seconds = -1;
    EXPECT_EQ(parse_hours(c.text, &seconds), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
  std::int64_t huge = 0;
  EXPECT_TRUE(parse_hours(std::string(400, '9'), &huge));
  EXPECT_EQ(huge, std::numeric_limits<std::int64_t>::max());
}

TEST(VeskReport, WritesAJobAsOneJsonObjectInItsOrder) {
  job_report job{true, "0AB004.X", "0B0004.D", true, 104, "rnews", true, 1797415200, 720000};
  EXPECT_EQ(job_json_line(job),
            R"({"direction":"in","job":"0AB004.X","file":"0B0004.D","size":104,)"
            R"("command":"rnews","queued":"2026-12-16T10:00:00Z","age_seconds":720000})");
  // A missing file has no size; outbound names keep their "at".
  job = {false, "0AC001.XQT", "0C0001.Dat", false, 0, "rmail joe", false, 0, 0};
  // Size, queued and age are 0 in the struct, yet null here: the two flags decide, not the values.
  EXPECT_EQ(job_json_line(job),
            R"({"direction":"out","job":"0AC001.XQT","file":"0C0001.Dat","size":null,)"
            R"("command":"rmail joe","queued":null,"age_seconds":null})");
}

TEST(VeskReport, MakesJsonTextsUtf8WithControlsEscaped) {
  const job_report job{
      true, "caf\xe9.X", "BOGUS", false, 0, "rnews \x1b[2J\t\"x\"\\ \xc3\xa9\xe2\x82", true, 0, 0};
  const std::string line = job_json_line(job);
  EXPECT_NE(line.find(R"("job":"caf)"
                      "\xef\xbf\xbd"
                      R"(.X")"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find(R"("command":"rnews \u001b[2J\t\"x\"\\ )"
                      "\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd\""),
            std::string::npos)
      << line;
  // What a consumer reads back.
  const auto parsed = nlohmann::json::parse(line);
  EXPECT_EQ(parsed["command"], "rnews \x1b[2J\t\"x\"\\ \xc3\xa9\xef\xbf\xbd\xef\xbf\xbd");

  // DEL and the C1 controls are escaped like the others, so that no line
  // carries a raw control character; the characters next to them stay.
  const struct {
    const char* command;
    const char* written;  // the command as the line writes it
    const char* read;     // what a consumer reads back
  } cases[] = {
      {"a\x7fz", R"("a\u007fz")", "a\x7fz"},
      {"\xc2\x80\xc2\x85\xc2\x9bm", R"("\u0080\u0085\u009bm")", "\xc2\x80\xc2\x85\xc2\x9bm"},
      {"\xc2\x9f\xc2\xa0\xc2", "\"\\u009f\xc2\xa0\xef\xbf\xbd\"", "\xc2\x9f\xc2\xa0\xef\xbf\xbd"},
      {"\x9bJ", "\"\xef\xbf\xbdJ\"", "\xef\xbf\xbdJ"},  // a lone C1 byte
  };
  for (const auto& c : cases) {
    const job_report j{true, "J.X", "0A.D", true, 1, c.command, false, 0, 0};
    const std::string json = job_json_line(j);
    EXPECT_NE(json.find(std::string(R"("command":)") + c.written), std::string::npos) << json;
    EXPECT_EQ(nlohmann::json::parse(json)["command"], c.read) << json;
  }
  const direction_summary s{
      .inbound = true, .jobs = 1, .has_oldest = true, .oldest_job = "J\x7f.X"};
  EXPECT_NE(summary_json_line(s).find(R"("oldest_job":"J\u007f.X")"), std::string::npos);
}

TEST(VeskReport, SumsUpADirectionInOneLine) {
  direction_summary s{.jobs = 2,
                      .bytes = 101,
                      .has_oldest = true,
                      .oldest_job = "0AC001.XQT",
                      .oldest_age = 3 * 86400 + 5 * 3600 + 59};
  EXPECT_EQ(summary_json_line(s),
            R"({"direction":"out","jobs":2,"bytes":101,"oldest_job":"0AC001.XQT",)"
            R"("oldest_age_seconds":277259})");
  EXPECT_EQ(summary_text_line(s), "out: 2 jobs, 101 bytes, oldest 0AC001.XQT, 3 days 5 hours");
  s = {.inbound = true,
       .jobs = 1,
       .bytes = 1,
       .has_oldest = true,
       .oldest_job = "0AB004.X",
       .oldest_age = 86400 + 3600};
  EXPECT_EQ(summary_text_line(s), "in: 1 job, 1 byte, oldest 0AB004.X, 1 day 1 hour");
  s = {.inbound = true};
  EXPECT_EQ(summary_json_line(s),
            R"({"direction":"in","jobs":0,"bytes":0,"oldest_job":null,"oldest_age_seconds":null})");
  EXPECT_EQ(summary_text_line(s), "in: 0 jobs, 0 bytes");
}

// The oldest job by the full time, then by name; the first missing file by
// name: the same answer in whatever order the directory gives the jobs.
TEST(VeskReport, NamesTheOldestAndTheFirstMissingJobInAnyOrder) {
  struct job {
    const char* name;
    bool found;
    job_time queued;
  };
  constexpr std::int64_t T = 1797415200;
  const job jobs[] = {
      {"0N0005.X", true, {true, T, 500}},
      {"0N0004.X", false, {true, T, 400}},
      {"0N0003.X", true, {true, T, 400}},  // as old as 0N0004.X, and first by name
      {"0N0002.X", false, {true, T + 1, 0}},
      {"0N0001.X", true, {false, 0, 0}},  // no time known: never the oldest
  };
  const int orders[][5] = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {1, 4, 0, 3, 2}};
  for (const auto& order : orders) {
    direction_summary s;
    for (const int i : order)
      count_summary_job(&s, jobs[i].name, jobs[i].found, 10, jobs[i].queued, T + 100);
    EXPECT_EQ(s.jobs, 5U);
    EXPECT_EQ(s.bytes, 30U);
    EXPECT_EQ(s.missing, 2U);
    EXPECT_EQ(s.first_missing, "0N0002.X");
    ASSERT_TRUE(s.has_oldest);
    EXPECT_EQ(s.oldest_job, "0N0003.X") << order[0];
    EXPECT_EQ(s.oldest_queued.nanoseconds, 400U);
    EXPECT_EQ(s.oldest_age, 100);
  }
  // Nanoseconds decide within one second, whatever the names.
  direction_summary s;
  count_summary_job(&s, "A.X", true, 1, {true, T, 999999999}, T);
  count_summary_job(&s, "B.X", true, 1, {true, T, 1}, T);
  EXPECT_EQ(s.oldest_job, "B.X");
  count_summary_job(&s, "C.X", true, 1, {true, T - 1, 999999999}, T);
  EXPECT_EQ(s.oldest_job, "C.X");
}

}  // namespace
