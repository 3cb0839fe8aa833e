#include "vesk/report.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/utf8.h"

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr std::int64_t SECONDS_PER_HOUR = 3600;
constexpr std::int64_t SECONDS_PER_DAY = 24 * SECONDS_PER_HOUR;

std::string_view direction_word(bool inbound) {
  return inbound ? "in" : "out";
}

std::string json_text(std::string_view bytes) {
  return utf8_with_replacements(bytes);
}

// One line: no blanks between the items, no line end, every control
// character escaped.  The texts are valid UTF-8 by now; the replacing
// handler only keeps the library from throwing should one not be.
std::string dump_line(const ordered_json& object) {
  return json_with_controls_escaped(
      object.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

std::string plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string utc_timestamp(std::int64_t unix_seconds) {
  // The four-digit years, the ones chrono's calendar and the form hold.
  constexpr std::int64_t YEAR_0_START = -62'167'219'200;   // 0000-01-01T00:00:00Z
  constexpr std::int64_t YEAR_9999_END = 253'402'300'799;  // 9999-12-31T23:59:59Z
  if (unix_seconds < YEAR_0_START || unix_seconds > YEAR_9999_END)
    return {};
  using namespace std::chrono;
  const sys_seconds t{seconds{unix_seconds}};
  const sys_days day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{t - day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()},
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::int64_t age_at(std::int64_t unix_seconds, std::int64_t now) {
  if (unix_seconds >= now)
    return 0;
  constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
  // now - unix_seconds overflows exactly when it would be more than MOST.
  if (unix_seconds < 0 && now > MOST + unix_seconds)
    return MOST;
  return now - unix_seconds;
}

void count_summary_job(direction_summary* summary, std::string_view job, bool found,
                       std::uint64_t size, const job_time& queued, std::int64_t now) {
  ++summary->jobs;
  if (found) {
    summary->bytes += size;
  } else {
    if (summary->missing == 0 || job < summary->first_missing)
      summary->first_missing = job;
    ++summary->missing;
  }
  if (!queued.known)
    return;
  const job_time& oldest = summary->oldest_queued;
  const bool older = !summary->has_oldest || queued.seconds < oldest.seconds ||
                     (queued.seconds == oldest.seconds &&
                      (queued.nanoseconds < oldest.nanoseconds ||
                       (queued.nanoseconds == oldest.nanoseconds && job < summary->oldest_job)));
  if (!older)
    return;
  summary->has_oldest = true;
  summary->oldest_job = job;
  summary->oldest_queued = queued;
  summary->oldest_age = age_at(queued.seconds, now);
}

std::string job_json_line(const job_report& job) {
  ordered_json line = {
      {"direction", direction_word(job.inbound)},
      {"job", json_text(job.job)},
      {"file", json_text(job.file)},
      {"size", nullptr},
      {"command", json_text(job.command)},
      {"queued", nullptr},
      {"age_seconds", nullptr},
  };
  if (job.found)
    line["size"] = job.size;
  if (job.queued_known) {
    if (std::string queued = utc_timestamp(job.queued); !queued.empty())
      line["queued"] = std::move(queued);
    line["age_seconds"] = job.age_seconds;
  }
  return dump_line(line);
}

std::string summary_json_line(const direction_summary& summary) {
  ordered_json line = {
      {"direction", direction_word(summary.inbound)},
      {"jobs", summary.jobs},
      {"bytes", summary.bytes},
      {"oldest_job", nullptr},
      {"oldest_age_seconds", nullptr},
  };
  if (summary.has_oldest) {
    line["oldest_job"] = json_text(summary.oldest_job);
    line["oldest_age_seconds"] = summary.oldest_age;
  }
  return dump_line(line);
}

std::string summary_text_line(const direction_summary& summary) {
  std::string line = std::string(direction_word(summary.inbound)) + ": " +
                     plural(summary.jobs, "job", "jobs") + ", " +
                     plural(summary.bytes, "byte", "bytes");
  if (summary.has_oldest) {
    const auto age = static_cast<std::uint64_t>(summary.oldest_age);
    line += ", oldest " + summary.oldest_job + ", " + plural(age / SECONDS_PER_DAY, "day", "days") +
            " " + plural(age % SECONDS_PER_DAY / SECONDS_PER_HOUR, "hour", "hours");
  }
  return line;
}

bool parse_hours(std::string_view text, std::int64_t* seconds) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto all_digits = [](std::string_view digits) {
    for (const char c : digits)
      if (c < '0' || c > '9')
        return false;
    return true;
  };
  if (whole.size() + fraction.size() == 0 || !all_digits(whole) || !all_digits(fraction))
    return false;
  // Ages are whole seconds: a job is older than H hours when its age is
  // more than the whole seconds of H * 3600, fraction or not.  The
  // fraction's seconds are taken digit by digit from the last, so that no
  // rounding comes in.
  std::int64_t fraction_seconds = 0;
  for (std::size_t i = fraction.size(); i > 0; --i)
    fraction_seconds = ((fraction[i - 1] - '0') * SECONDS_PER_HOUR + fraction_seconds) / 10;
  constexpr std::int64_t MOST_HOURS =
      std::numeric_limits<std::int64_t>::max() / SECONDS_PER_HOUR - 1;
  std::int64_t hours = 0;
  for (const char c : whole) {
    hours = hours * 10 + (c - '0');
    if (hours > MOST_HOURS) {
      *seconds = std::numeric_limits<std::int64_t>::max();  // more than any age
      return true;
    }
  }
  *seconds = hours * SECONDS_PER_HOUR + fraction_seconds;
  return true;
}
