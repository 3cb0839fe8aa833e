#include "mknlx/check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

std::string counted(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A limit in days as the operator gave it: "8", "7.5".
std::string limit_days(std::int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g",
                static_cast<double>(seconds) / static_cast<double>(SECONDS_PER_DAY));
  return text;
}

// "NODELIST.009 of January 9, 2026 (3 days old)"; past a limit "(10 days
// old, more than 8)".
std::string edition_with_age(const checked_edition* e, const check_limits* limits,
                             std::int64_t now) {
  if (!e->header.dated)
    return e->name;
  const std::int64_t days = edition_age_days(&e->header, now);
  std::string text =
      edition_named(e->name, &e->header) + " (" + counted(days, "day old", "days old");
  if (days * SECONDS_PER_DAY > limits->critical)
    text += ", more than " + limit_days(limits->critical);
  else if (days * SECONDS_PER_DAY > limits->warning)
    text += ", more than " + limit_days(limits->warning);
  return text + ")";
}

plugin_state graver(plugin_state a, plugin_state b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

}  // namespace

std::int64_t edition_timestamp(const edition_header* h) {
  const std::chrono::sys_days day{std::chrono::year{h->year} /
                                  std::chrono::month{static_cast<unsigned>(h->month)} /
                                  std::chrono::day{static_cast<unsigned>(h->day)}};
  return static_cast<std::int64_t>(day.time_since_epoch().count()) * SECONDS_PER_DAY;
}

std::int64_t edition_age_days(const edition_header* h, std::int64_t now) {
  const std::int64_t days =
      floor_div(now, SECONDS_PER_DAY) - edition_timestamp(h) / SECONDS_PER_DAY;
  return std::max<std::int64_t>(days, 0);
}

check_verdict judge_check(const check_findings* f, const check_limits* limits, std::int64_t now) {
  check_verdict v;
  v.state = plugin_state::ok;
  std::string editions;
  std::int64_t oldest = -1;  // seconds; -1 when no edition is dated
  for (const checked_edition& e : f->editions) {
    editions += (editions.empty() ? "" : ", ") + edition_with_age(&e, limits, now);
    if (e.header.dated)
      oldest = std::max(oldest, edition_age_days(&e.header, now) * SECONDS_PER_DAY);
  }
  if (oldest > limits->critical)
    v.state = plugin_state::critical;
  else if (oldest > limits->warning)
    v.state = plugin_state::warning;
  const std::string figures =
      editions + ", " + counted(static_cast<std::int64_t>(f->listed), "node", "nodes");

  if (!f->stalled.empty()) {
    v.state = graver(v.state, plugin_state::warning);
    std::string diffs;
    for (const std::string& d : f->stalled)
      diffs += (diffs.empty() ? "" : ", ") + d;
    v.text = diffs + (f->stalled.size() == 1 ? " fits" : " fit") + " no edition on hand; ";
  }
  if (!f->run_error.empty()) {
    v.state = plugin_state::critical;
    v.text += "mknlx fails: " + f->run_error;
  } else {
    switch (f->match) {
      case index_match::same:
        v.text += f->index + " holds " + figures;
        break;
      case index_match::differs:
        v.state = plugin_state::critical;
        v.text += f->index + " is not the compile of the newest on hand, " + figures +
                  ": mknlx has not run since it came, or failed";
        break;
      case index_match::missing:
        v.state = plugin_state::critical;
        v.text += f->index + " is missing; the newest on hand is " + figures;
        break;
      case index_match::unreadable:
        v.state = plugin_state::critical;
        v.text += f->index_error + "; the newest on hand is " + figures;
        break;
    }
  }
  if (oldest >= 0)
    v.figures.push_back({"age", oldest, "s", limits->warning, limits->critical, 0, {}});
  v.figures.push_back({"nodes", static_cast<std::int64_t>(f->listed), "", {}, {}, 0, {}});
  return v;
}
