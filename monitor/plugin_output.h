// What a monitoring plugin gives Nagios or Icinga: one status line, its
// performance data after a '|', and the exit status that names the state.
#ifndef MONITOR_PLUGIN_OUTPUT_H
#define MONITOR_PLUGIN_OUTPUT_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The states, numbered as the exit status gives them.
enum class plugin_state : int { ok = 0, warning = 1, critical = 2, unknown = 3 };

// "OK", "WARNING", "CRITICAL" or "UNKNOWN".
std::string_view plugin_state_name(plugin_state state);

// One figure of the performance data, written label=value[UOM];warn;crit;min;max.
// Every figure is a whole number (a count, bytes, seconds), so none is ever
// written with an exponent, which the form does not allow.  A threshold
// given as a plain number alerts above it.  Fields left empty are written
// empty, and the empty ones at the end are left out.
struct perf_figure {
  std::string_view label;  // quoted in the output when it holds a blank, '=' or '\''
  std::int64_t value;
  std::string_view unit;  // "" for a count, "s", "B", "%" or "c"
  std::optional<std::int64_t> warning;
  std::optional<std::int64_t> critical;
  std::optional<std::int64_t> minimum;
  std::optional<std::int64_t> maximum;
};

// The figures, separated by blanks: "in_jobs=3;;;0 in_bytes=409B;;;0".
std::string perf_data_text(std::span<const perf_figure> figures);

// "SERVICE STATE - text | figures" (no " | figures" when there are none),
// without a line end.  The text is made fit for the one line: each
// control character and each '|' (which would start the performance data)
// becomes '?', and each byte that is not part of well-formed UTF-8 U+FFFD,
// since it may name files that other sites wrote.
std::string plugin_status_line(std::string_view service, plugin_state state, std::string_view text,
                               std::span<const perf_figure> figures);

// Writes the line and a line end to standard output and flushes it.
// Returns the exit status: the state's number, or UNKNOWN's when the line
// could not be written (then said on standard error, as the program
// "program" says it).
int put_plugin_status(std::string_view program, std::string_view line, plugin_state state);

#endif
