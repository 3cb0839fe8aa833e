// What vesk shows besides its fixed-column rows: the JSON line of a job
// (--json), the line of a direction's summary (--summary, plain or JSON),
// and the times and ages in them.
#ifndef VESK_REPORT_H
#define VESK_REPORT_H

#include <cstdint>
#include <string>
#include <string_view>

// A job row, as --json shows it.
struct job_report {
  bool inbound;              // "in" or "out"
  std::string_view job;      // the execute file's name, as the directory gives it
  std::string_view file;     // the name column, as the row prints it
  bool found;                // the data file is there; else size is null
  std::uint64_t size;        // its size in bytes
  std::string_view command;  // the "C" line's value
  bool queued_known;         // else queued and age_seconds are null
                             // (queued alone for a year beyond 0000-9999)
  std::int64_t queued;       // the execute file's modification time (Unix seconds)
  std::int64_t age_seconds;  // how long ago that was
};

// When a job was queued: its execute file's modification time, to the
// nanosecond where the file system keeps it.
struct job_time {
  bool known = false;             // the host told it
  std::int64_t seconds = 0;       // Unix seconds
  std::uint32_t nanoseconds = 0;  // within that second, 0 to 999,999,999
};

// The jobs of one direction, as --summary, --check and --metrics count them.
struct direction_summary {
  bool inbound = false;
  std::uint64_t jobs = 0;       // rows the listing would show
  std::uint64_t bytes = 0;      // the sizes of their data files that are there
  bool has_oldest = false;      // some job has a known time
  std::string oldest_job{};     // the execute file of the oldest job
  std::int64_t oldest_age = 0;  // its age in whole seconds
  job_time oldest_queued{};     // when it was queued
  std::uint64_t missing = 0;    // rows whose data file is not there
  std::string first_missing{};  // the first of their execute files by name
};

// Counts one job (a row) in the summary, its age counted to now.  The
// oldest job is the one of the earliest time, to the nanosecond, and of
// two of the same time the one whose name comes first (byte by byte), so
// that the same spool names the same job on every host, in whatever order
// its directory lists the files.
void count_summary_job(direction_summary* summary, std::string_view job, bool found,
                       std::uint64_t size, const job_time& queued, std::int64_t now);

// A time as ISO 8601 in UTC: "2026-12-16T10:00:00Z"; empty for a time
// outside the years 0000 to 9999, which that form does not hold.
std::string utc_timestamp(std::int64_t unix_seconds);

// How long ago a time was, in whole seconds; 0 for a time still to come
// (a clock set ahead where the job was written), and the largest number
// for one too long ago to count.
std::int64_t age_at(std::int64_t unix_seconds, std::int64_t now);

// One JSON object, without a line end.  Texts are made UTF-8 first: a byte
// that is not part of a well-formed character becomes U+FFFD.
std::string job_json_line(const job_report& job);
std::string summary_json_line(const direction_summary& summary);

// The plain summary line, without a line end:
// "out: 2 jobs, 101 bytes, oldest 0AC001.XQT, 3 days 0 hours".
std::string summary_text_line(const direction_summary& summary);

// A number of hours as the command line gives it ("24", "1.5", ".5"):
// digits with at most one decimal point, nothing else.  Sets *seconds to
// the whole seconds of that many hours (rounded down; more than any age
// for a number too large), so that an age in whole seconds is more than
// the hours exactly when it is more than *seconds.  False for any other
// text.
bool parse_hours(std::string_view text, std::int64_t* seconds);

#endif
