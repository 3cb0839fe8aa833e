#include "vesk/health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::int64_t HOUR = 3600;
const age_limits DEFAULT_LIMITS = {12 * HOUR, "12", 24 * HOUR, "24"};

direction_summary direction(bool inbound, std::uint64_t jobs, std::uint64_t bytes,
                            const char* oldest_job, std::int64_t oldest_age) {
  direction_summary d;
  d.inbound = inbound;
  d.jobs = jobs;
  d.bytes = bytes;
  if (oldest_job != nullptr) {
    d.has_oldest = true;
    d.oldest_job = oldest_job;
    d.oldest_age = oldest_age;
  }
  return d;
}

TEST(VeskHealth, AgesInWords) {
  const struct {
    std::int64_t seconds;
    const char* words;
  } cases[] = {
      {0, "0 minutes"},
      {60, "1 minute"},
      {3599, "59 minutes"},
      {3600, "1 hour"},
      {13 * HOUR, "13 hours"},
      {86399, "23 hours"},
      {86400, "1 day 0 hours"},
      {30 * HOUR, "1 day 6 hours"},
      {49 * HOUR, "2 days 1 hour"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(age_in_words(c.seconds), c.words) << c.seconds;
}

TEST(VeskHealth, StateAndLineOfEachFault) {
  direction_summary missing_one = direction(true, 3, 409, "0N0003.X", HOUR);
  missing_one.missing = 1;
  missing_one.first_missing = "0N0002.X";
  direction_summary missing_three = direction(false, 4, 0, nullptr, 0);
  missing_three.missing = 3;
  missing_three.first_missing = "0A0001.XQT";
  const struct {
    std::vector<direction_summary> directions;
    age_limits limits;
    plugin_state state;
    std::string line;
  } cases[] = {
      {{direction(true, 3, 409, "0N0003.X", HOUR), direction(false, 2, 4315, "0A1.XQT", 2 * HOUR)},
       DEFAULT_LIMITS,
       plugin_state::ok,
       "VESK OK - in: 3 jobs, 409 bytes, oldest 1 hour; out: 2 jobs, 4315 bytes, oldest 2 hours | "
       "in_jobs=3;;;0 in_bytes=409B;;;0 in_oldest=3600s;43200;86400;0 in_missing=0;;;0 "
       "out_jobs=2;;;0 out_bytes=4315B;;;0 out_oldest=7200s;43200;86400;0 out_missing=0;;;0"},
      // No job: nothing is old, and the age figure is 0.
      {{direction(false, 0, 0, nullptr, 0)},
       DEFAULT_LIMITS,
       plugin_state::ok,
       "VESK OK - out: 0 jobs, 0 bytes | out_jobs=0;;;0 out_bytes=0B;;;0 "
       "out_oldest=0s;43200;86400;0 out_missing=0;;;0"},
      // Exactly the warning age is not more than it.
      {{direction(true, 1, 1, "0N0001.X", 12 * HOUR)},
       DEFAULT_LIMITS,
       plugin_state::ok,
       "VESK OK - in: 1 job, 1 byte, oldest 12 hours | in_jobs=1;;;0 in_bytes=1B;;;0 "
       "in_oldest=43200s;43200;86400;0 in_missing=0;;;0"},
      {{direction(true, 1, 1, "0N0001.X", 12 * HOUR + 1), direction(false, 0, 0, nullptr, 0)},
       DEFAULT_LIMITS,
       plugin_state::warning,
       "VESK WARNING - in: 1 job, 1 byte, oldest 0N0001.X 12 hours (warning: more than 12 hours); "
       "out: 0 jobs, 0 bytes | in_jobs=1;;;0 in_bytes=1B;;;0 in_oldest=43201s;43200;86400;0 "
       "in_missing=0;;;0 out_jobs=0;;;0 out_bytes=0B;;;0 out_oldest=0s;43200;86400;0 "
       "out_missing=0;;;0"},
      // The graver direction decides; each names its own fault.
      {{direction(true, 1, 1, "0N0001.X", 13 * HOUR), direction(false, 1, 5, "0A.XQT", 30 * HOUR)},
       DEFAULT_LIMITS,
       plugin_state::critical,
       "VESK CRITICAL - in: 1 job, 1 byte, oldest 0N0001.X 13 hours (warning: more than 12 "
       "hours); out: 1 job, 5 bytes, oldest 0A.XQT 1 day 6 hours (critical: more than 24 hours) "
       "| in_jobs=1;;;0 in_bytes=1B;;;0 in_oldest=46800s;43200;86400;0 in_missing=0;;;0 "
       "out_jobs=1;;;0 out_bytes=5B;;;0 out_oldest=108000s;43200;86400;0 out_missing=0;;;0"},
      // A missing data file is a fault whatever the ages.
      {{missing_one},
       DEFAULT_LIMITS,
       plugin_state::warning,
       "VESK WARNING - in: 3 jobs, 409 bytes, 1 data file missing (0N0002.X), oldest 1 hour | "
       "in_jobs=3;;;0 in_bytes=409B;;;0 in_oldest=3600s;43200;86400;0 in_missing=1;;;0"},
      {{missing_three},
       DEFAULT_LIMITS,
       plugin_state::warning,
       "VESK WARNING - out: 4 jobs, 0 bytes, 3 data files missing (0A0001.XQT and 2 others) | "
       "out_jobs=4;;;0 out_bytes=0B;;;0 out_oldest=0s;43200;86400;0 out_missing=3;;;0"},
      // Limits as given: fractions of hours, and a critical age below the warning one.
      {{direction(true, 1, 1, "0N0001.X", 6000)},
       {5400, "1.5", 3600, "1"},
       plugin_state::critical,
       "VESK CRITICAL - in: 1 job, 1 byte, oldest 0N0001.X 1 hour (critical: more than 1 hour) | "
       "in_jobs=1;;;0 in_bytes=1B;;;0 in_oldest=6000s;5400;3600;0 in_missing=0;;;0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spool_state(c.directions, c.limits), c.state) << c.line;
    EXPECT_EQ(spool_check_line(c.directions, c.limits), c.line);
  }
}

TEST(VeskHealth, MetricsOfEachDirection) {
  direction_summary in = direction(true, 3, 409, "0N0003.X", HOUR);
  in.oldest_queued = {true, 1797415200, 5};
  in.missing = 1;
  const direction_summary out = direction(false, 0, 0, nullptr, 0);
  const std::vector<direction_summary> both = {in, out};
  EXPECT_EQ(spool_metrics_text(both),
            "# HELP gateway_spool_jobs Jobs waiting in the gateway's UUCP spool (execute files "
            "with a command and a file).\n"
            "# TYPE gateway_spool_jobs gauge\n"
            "gateway_spool_jobs{direction=\"in\"} 3\n"
            "gateway_spool_jobs{direction=\"out\"} 0\n"
            "# HELP gateway_spool_bytes Bytes of the waiting jobs' data files that are there.\n"
            "# TYPE gateway_spool_bytes gauge\n"
            "gateway_spool_bytes{direction=\"in\"} 409\n"
            "gateway_spool_bytes{direction=\"out\"} 0\n"
            "# HELP gateway_spool_missing_data_files Waiting jobs whose data file is missing.\n"
            "# TYPE gateway_spool_missing_data_files gauge\n"
            "gateway_spool_missing_data_files{direction=\"in\"} 1\n"
            "gateway_spool_missing_data_files{direction=\"out\"} 0\n"
            "# HELP gateway_spool_oldest_job_timestamp_seconds When the oldest waiting job was "
            "queued (its execute file's modification time), in Unix seconds; absent when none "
            "waits.\n"
            "# TYPE gateway_spool_oldest_job_timestamp_seconds gauge\n"
            "gateway_spool_oldest_job_timestamp_seconds{direction=\"in\"} 1797415200\n");
  // No job waits anywhere: no oldest job, not even its header.
  const std::vector<direction_summary> empty = {out};
  EXPECT_EQ(spool_metrics_text(empty).find("oldest"), std::string::npos);
}

}  // namespace
