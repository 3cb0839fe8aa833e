// The spool as monitoring reads it: the status line of vesk --check, for
// Nagios and Icinga, and the metrics of vesk --metrics, for node_exporter's
// textfile collector.  Both are made from the directions' summaries.
#ifndef VESK_HEALTH_H
#define VESK_HEALTH_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "monitor/plugin_output.h"
#include "vesk/report.h"

// The ages at which --check warns and at which it calls the state
// critical: a job that has waited more than that many seconds.  The hours
// are the text the command line gave, for the status line.
struct age_limits {
  std::int64_t warning_seconds;
  std::string_view warning_hours;
  std::int64_t critical_seconds;
  std::string_view critical_hours;
};

// An age in words, as the status line gives it: "5 minutes", "1 hour",
// "13 hours", "1 day 6 hours".
std::string age_in_words(std::int64_t seconds);

// The state of the spool: CRITICAL when a job is older than the critical
// age, WARNING when one is older than the warning age or a job's data
// file is missing, else OK.
plugin_state spool_state(std::span<const direction_summary> directions, const age_limits& limits);

// The status line, in the directions' order, without a line end:
// "VESK OK - in: 3 jobs, 409 bytes, oldest 1 hour; out: ... | in_jobs=3;;;0 ...".
// A direction at fault names its oldest job, or the first job whose data
// file is missing.
std::string spool_check_line(std::span<const direction_summary> directions,
                             const age_limits& limits);

// The metrics file: gateway_spool_jobs, gateway_spool_bytes,
// gateway_spool_missing_data_files and, for a direction where a job of a
// known time waits, gateway_spool_oldest_job_timestamp_seconds, each with
// a sample for every direction, labelled direction="in" or "out".
std::string spool_metrics_text(std::span<const direction_summary> directions);

// True when a file that begins with text may be replaced by the metrics
// file: it is empty, or it begins as the metrics that vesk writes.
// Anything else (another program's metrics, a list or a log named by
// mistake) is kept.
bool is_spool_metrics_text(std::string_view text);

#endif
