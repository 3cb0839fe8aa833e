#include "vesk/health.h"

#include <string>
#include <vector>

#include "monitor/textfile.h"

namespace {

constexpr std::int64_t SECONDS_PER_MINUTE = 60;
constexpr std::int64_t SECONDS_PER_HOUR = 3600;
constexpr std::int64_t SECONDS_PER_DAY = 24 * SECONDS_PER_HOUR;

std::string_view direction_word(const direction_summary& d) {
  return d.inbound ? "in" : "out";
}

std::string count_of(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string hours_text(std::string_view hours) {
  return std::string(hours) + (hours == "1" ? " hour" : " hours");
}

plugin_state direction_state(const direction_summary& d, const age_limits& limits) {
  if (d.has_oldest && d.oldest_age > limits.critical_seconds)
    return plugin_state::critical;
  if ((d.has_oldest && d.oldest_age > limits.warning_seconds) || d.missing > 0)
    return plugin_state::warning;
  return plugin_state::ok;
}

// "in: 3 jobs, 409 bytes, oldest 1 hour", with what is at fault said in it.
std::string direction_text(const direction_summary& d, const age_limits& limits) {
  std::string text = std::string(direction_word(d)) + ": " + count_of(d.jobs, "job", "jobs") +
                     ", " + count_of(d.bytes, "byte", "bytes");
  if (d.missing > 0) {
    text += ", " + count_of(d.missing, "data file", "data files") + " missing (" + d.first_missing;
    if (d.missing > 1)
      text += " and " + count_of(d.missing - 1, "other", "others");
    text += ")";
  }
  if (d.has_oldest) {
    text += ", oldest ";
    if (d.oldest_age > limits.critical_seconds)
      text += d.oldest_job + " " + age_in_words(d.oldest_age) + " (critical: more than " +
              hours_text(limits.critical_hours) + ")";
    else if (d.oldest_age > limits.warning_seconds)
      text += d.oldest_job + " " + age_in_words(d.oldest_age) + " (warning: more than " +
              hours_text(limits.warning_hours) + ")";
    else
      text += age_in_words(d.oldest_age);
  }
  return text;
}

}  // namespace

std::string age_in_words(std::int64_t seconds) {
  const auto s = static_cast<std::uint64_t>(seconds < 0 ? 0 : seconds);
  if (seconds < SECONDS_PER_HOUR)
    return count_of(s / SECONDS_PER_MINUTE, "minute", "minutes");
  if (seconds < SECONDS_PER_DAY)
    return count_of(s / SECONDS_PER_HOUR, "hour", "hours");
  return count_of(s / SECONDS_PER_DAY, "day", "days") + " " +
         count_of(s % SECONDS_PER_DAY / SECONDS_PER_HOUR, "hour", "hours");
}

plugin_state spool_state(std::span<const direction_summary> directions, const age_limits& limits) {
  plugin_state state = plugin_state::ok;
  for (const direction_summary& d : directions) {
    const plugin_state s = direction_state(d, limits);
    if (static_cast<int>(s) > static_cast<int>(state))
      state = s;
  }
  return state;
}

std::string spool_check_line(std::span<const direction_summary> directions,
                             const age_limits& limits) {
  std::string text;
  // The labels outlive the figures that point at them: four a direction,
  // reserved so that none moves.
  std::vector<std::string> labels;
  labels.reserve(4 * directions.size());
  std::vector<perf_figure> figures;
  for (const direction_summary& d : directions) {
    if (!text.empty())
      text += "; ";
    text += direction_text(d, limits);
    const std::string prefix(direction_word(d));
    labels.push_back(prefix + "_jobs");
    figures.push_back({labels.back(), static_cast<std::int64_t>(d.jobs), "", {}, {}, 0, {}});
    labels.push_back(prefix + "_bytes");
    figures.push_back({labels.back(), static_cast<std::int64_t>(d.bytes), "B", {}, {}, 0, {}});
    labels.push_back(prefix + "_oldest");
    figures.push_back({labels.back(),
                       d.has_oldest ? d.oldest_age : 0,
                       "s",
                       limits.warning_seconds,
                       limits.critical_seconds,
                       0,
                       {}});
    labels.push_back(prefix + "_missing");
    figures.push_back({labels.back(), static_cast<std::int64_t>(d.missing), "", {}, {}, 0, {}});
  }
  return plugin_status_line("VESK", spool_state(directions, limits), text, figures);
}

std::string spool_metrics_text(std::span<const direction_summary> directions) {
  std::string text;
  struct gauge {
    std::string_view name;
    std::string_view help;
  };
  constexpr gauge JOBS = {"gateway_spool_jobs",
                          "Jobs waiting in the gateway's UUCP spool (execute files with a "
                          "command and a file)."};
  constexpr gauge BYTES = {"gateway_spool_bytes",
                           "Bytes of the waiting jobs' data files that are there."};
  constexpr gauge MISSING = {"gateway_spool_missing_data_files",
                             "Waiting jobs whose data file is missing."};
  constexpr gauge OLDEST = {"gateway_spool_oldest_job_timestamp_seconds",
                            "When the oldest waiting job was queued (its execute file's "
                            "modification time), in Unix seconds; absent when none waits."};
  const auto add = [&](const gauge& g, auto value_of) {
    add_metric_header(&text, g.name, g.help, "gauge");
    for (const direction_summary& d : directions) {
      const metric_label label[] = {{"direction", direction_word(d)}};
      add_metric_sample(&text, g.name, label, value_of(d));
    }
  };
  add(JOBS, [](const direction_summary& d) { return static_cast<std::int64_t>(d.jobs); });
  add(BYTES, [](const direction_summary& d) { return static_cast<std::int64_t>(d.bytes); });
  add(MISSING, [](const direction_summary& d) { return static_cast<std::int64_t>(d.missing); });
  bool header = false;
  for (const direction_summary& d : directions) {
    if (!d.has_oldest)
      continue;
    if (!header)
      add_metric_header(&text, OLDEST.name, OLDEST.help, "gauge");
    header = true;
    const metric_label label[] = {{"direction", direction_word(d)}};
    add_metric_sample(&text, OLDEST.name, label, d.oldest_queued.seconds);
  }
  return text;
}

bool is_spool_metrics_text(std::string_view text) {
  return text.empty() || text.starts_with("# HELP gateway_spool_");
}
