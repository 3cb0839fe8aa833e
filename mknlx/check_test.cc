#include "mknlx/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 10:00 UTC on the given day of January 2026; 2026-01-01 is day 20454.
std::int64_t january_2026(int day) {
  return (20454 + day - 1) * SECONDS_PER_DAY + std::int64_t{36000};
}

checked_edition edition(const char* name, const char* first_line) {
  return checked_edition{name, read_edition_header(first_line)};
}

const checked_edition EDITION_009 = edition(
    "NODELIST.009", ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 1");

TEST(EditionAge, IsWholeDaysFromThePublicationDateUtc) {
  const edition_header* h = &EDITION_009.header;
  EXPECT_EQ(edition_timestamp(h), 1767916800);  // 2026-01-09T00:00:00Z
  const edition_header leap = read_edition_header(";A Nodelist for Thursday, February 29, 2024");
  EXPECT_EQ(edition_timestamp(&leap), 1709164800);

  struct age_case {
    std::int64_t now;
    std::int64_t days;
  };
  const age_case cases[] = {
      {1767916800, 0},                        // the first second of its day
      {1767916800 + SECONDS_PER_DAY - 1, 0},  // the last
      {1767916800 + SECONDS_PER_DAY, 1},
      {january_2026(17), 8},  // the Saturday of the weekly run, a week and a day on
      {january_2026(1), 0},   // a clock set behind: never negative
      {-1, 0},                // before 1970
  };
  for (const age_case& c : cases)
    EXPECT_EQ(edition_age_days(h, c.now), c.days) << c.now;
}

struct verdict_case {
  const char* what;
  check_findings findings;
  std::int64_t now;
  plugin_state state;
  std::string line;  // as the status line gives it
};

check_findings holding(std::vector<checked_edition> editions, unsigned long listed = 59400) {
  check_findings f;
  f.index = "NODELIST.NLX";
  f.editions = std::move(editions);
  f.listed = listed;
  return f;
}

check_findings with(check_findings f, index_match match, std::string error = "") {
  f.match = match;
  f.index_error = std::move(error);
  return f;
}

check_findings failing(check_findings f, std::string error) {
  f.run_error = std::move(error);
  return f;
}

check_findings stalled(check_findings f, std::vector<std::string> diffs) {
  f.stalled = std::move(diffs);
  return f;
}

const std::string PERF_3_DAYS = " | age=259200s;691200;1296000;0 nodes=59400;;;0";

TEST(JudgeCheck, StateTextAndFiguresOfEachFinding) {
  const checked_edition private_list = edition("local.txt", ";private list");
  const checked_edition edition_002 =
      edition("FSXNET.002", ";A fsxNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 1");
  const std::vector<verdict_case> cases = {
      {"the issue's example", holding({EDITION_009}), january_2026(12), plugin_state::ok,
       "NODELIST OK - NODELIST.NLX holds NODELIST.009 of January 9, 2026 (3 days old), 59400 "
       "nodes" +
           PERF_3_DAYS},
      {"8 days is not more than 8", holding({EDITION_009}, 1), january_2026(17), plugin_state::ok,
       "NODELIST OK - NODELIST.NLX holds NODELIST.009 of January 9, 2026 (8 days old), 1 node | "
       "age=691200s;691200;1296000;0 nodes=1;;;0"},
      {"9 days", holding({EDITION_009}), january_2026(18), plugin_state::warning,
       "NODELIST WARNING - NODELIST.NLX holds NODELIST.009 of January 9, 2026 (9 days old, more "
       "than 8), 59400 nodes | age=777600s;691200;1296000;0 nodes=59400;;;0"},
      {"16 days", holding({EDITION_009}), january_2026(25), plugin_state::critical,
       "NODELIST CRITICAL - NODELIST.NLX holds NODELIST.009 of January 9, 2026 (16 days old, more "
       "than 15), 59400 nodes | age=1382400s;691200;1296000;0 nodes=59400;;;0"},
      {"published today, or ahead of its date", holding({EDITION_009}), january_2026(8),
       plugin_state::ok,
       "NODELIST OK - NODELIST.NLX holds NODELIST.009 of January 9, 2026 (0 days old), 59400 "
       "nodes | age=0s;691200;1296000;0 nodes=59400;;;0"},
      {"a chain that stopped", stalled(holding({EDITION_009}), {"NODEDIFF.023"}), january_2026(12),
       plugin_state::warning,
       "NODELIST WARNING - NODEDIFF.023 fits no edition on hand; NODELIST.NLX holds NODELIST.009 "
       "of January 9, 2026 (3 days old), 59400 nodes" +
           PERF_3_DAYS},
      {"two diffs waiting, and old",
       stalled(holding({EDITION_009}), {"NODEDIFF.023", "NODEDIFF.Z30"}), january_2026(30),
       plugin_state::critical,
       "NODELIST CRITICAL - NODEDIFF.023, NODEDIFF.Z30 fit no edition on hand; NODELIST.NLX holds "
       "NODELIST.009 of January 9, 2026 (21 days old, more than 15), 59400 nodes | "
       "age=1814400s;691200;1296000;0 nodes=59400;;;0"},
      {"not the compile", with(holding({EDITION_009}), index_match::differs), january_2026(12),
       plugin_state::critical,
       "NODELIST CRITICAL - NODELIST.NLX is not the compile of the newest on hand, NODELIST.009 of "
       "January 9, 2026 (3 days old), 59400 nodes: mknlx has not run since it came, or failed" +
           PERF_3_DAYS},
      {"missing", with(holding({EDITION_009}), index_match::missing), january_2026(12),
       plugin_state::critical,
       "NODELIST CRITICAL - NODELIST.NLX is missing; the newest on hand is NODELIST.009 of "
       "January 9, 2026 (3 days old), 59400 nodes" +
           PERF_3_DAYS},
      {"unreadable",
       with(holding({EDITION_009}), index_match::unreadable, "NODELIST.NLX is not a regular file"),
       january_2026(12), plugin_state::critical,
       "NODELIST CRITICAL - NODELIST.NLX is not a regular file; the newest on hand is "
       "NODELIST.009 of January 9, 2026 (3 days old), 59400 nodes" +
           PERF_3_DAYS},
      {"a run would fail", failing(holding({EDITION_009}), "NODEDIFF.016: CRC mismatch"),
       january_2026(12), plugin_state::critical,
       "NODELIST CRITICAL - mknlx fails: NODEDIFF.016: CRC mismatch" + PERF_3_DAYS},
      {"an undated list has no age", holding({private_list}, 3), january_2026(12), plugin_state::ok,
       "NODELIST OK - NODELIST.NLX holds local.txt, 3 nodes | nodes=3;;;0"},
      {"of two lists the older one counts", holding({EDITION_009, edition_002, private_list}),
       january_2026(12), plugin_state::warning,
       "NODELIST WARNING - NODELIST.NLX holds NODELIST.009 of January 9, 2026 (3 days old), "
       "FSXNET.002 of January 2, 2026 (10 days old, more than 8), local.txt, 59400 nodes | "
       "age=864000s;691200;1296000;0 nodes=59400;;;0"},
  };
  const check_limits limits;
  for (const verdict_case& c : cases) {
    const check_verdict v = judge_check(&c.findings, &limits, c.now);
    EXPECT_EQ(v.state, c.state) << c.what;
    EXPECT_EQ(plugin_status_line("NODELIST", v.state, v.text, v.figures), c.line) << c.what;
  }
}

TEST(JudgeCheck, LimitsInDaysAndFractions) {
  check_limits limits;
  limits.warning = 2 * SECONDS_PER_DAY + SECONDS_PER_DAY / 2;  // -w 2.5
  limits.critical = 3 * SECONDS_PER_DAY;
  const check_findings f = holding({EDITION_009}, 7);
  struct limit_case {
    int day;
    plugin_state state;
    const char* age;
  };
  const limit_case cases[] = {
      {11, plugin_state::ok, "(2 days old)"},
      {12, plugin_state::warning, "(3 days old, more than 2.5)"},
      {13, plugin_state::critical, "(4 days old, more than 3)"},
  };
  for (const limit_case& c : cases) {
    const check_verdict v = judge_check(&f, &limits, january_2026(c.day));
    EXPECT_EQ(v.state, c.state) << c.day;
    EXPECT_NE(v.text.find(c.age), std::string::npos) << v.text;
    EXPECT_NE(perf_data_text(v.figures).find(";216000;259200;0 "), std::string::npos)
        << perf_data_text(v.figures);
  }
}

}  // namespace
