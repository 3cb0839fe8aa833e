#include "mknlx/metrics.h"

#include <charconv>

#include "host/ascii.h"
#include "host/file_identity.h"
#include "mknlx/check.h"
#include "monitor/textfile.h"
#include "nodelist/editions.h"
#include "nodelist/load.h"

namespace {

constexpr char EDITION[] = "fidonet_nodelist_edition_timestamp_seconds";
constexpr char NODES[] = "fidonet_nodelist_nodes";
constexpr char RUN_TIME[] = "fidonet_nodelist_run_timestamp_seconds";
constexpr char RUN_STATUS[] = "fidonet_nodelist_run_status";
constexpr char STALLED[] = "fidonet_nodelist_stalled";
constexpr std::string_view OWN_TEXT_START = "# HELP fidonet_nodelist_";

std::string upper(std::string_view text) {
  std::string up;
  for (char c : text)
    up += ascii_upper(c);
  return up;
}

std::string label_of(std::string_view list, bool is_base) {
  const std::string edition_list = edition_list_of(list);
  if (!edition_list.empty())
    return split_base(edition_list).stem;
  const base_name b = split_base(list);
  return is_base ? upper(b.stem) : b.stem;
}

// The value of the sample "name{list="label"} VALUE" in a metrics text.
bool previous_value(std::string_view text, std::string_view name, std::string_view label,
                    std::int64_t* value) {
  const std::string start = std::string(name) + "{list=\"" + escaped_label_value(label) + "\"} ";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.starts_with(start)) {
      const std::string_view number = line.substr(start.size());
      const auto [past, ec] = std::from_chars(number.data(), number.data() + number.size(), *value);
      return ec == std::errc() && past == number.data() + number.size();
    }
    at = end + 1;
  }
  return false;
}

}  // namespace

std::vector<std::string> list_labels(const std::vector<const char*>& given) {
  std::vector<const char*> lists = given;
  if (lists.empty())
    lists.push_back(DEFAULT_BASE);
  std::vector<bool> is_base;
  is_base.reserve(lists.size());
  for (const char* list : lists)
    is_base.push_back(kind_of_path(list) == path_kind::absent);
  std::vector<bool> left_out;
  std::vector<std::string> as_base;
  std::vector<std::string> notes;
  group_lists(lists, is_base, &left_out, &as_base, &notes);
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (left_out[i])
      continue;
    std::string label =
        as_base[i].empty() ? label_of(lists[i], is_base[i]) : label_of(as_base[i], true);
    for (const std::string& taken : labels)
      if (taken == label)
        label = lists[i];
    labels.push_back(label);
  }
  return labels;
}

std::string run_metrics_text(const std::vector<list_metrics>& lists, std::int64_t run_time,
                             int status, std::string_view previous) {
  struct figure {
    const list_metrics* list;
    std::int64_t edition = 0;
    bool has_edition = false;
    std::int64_t nodes = 0;
    bool has_nodes = false;
  };
  std::vector<figure> figures;
  for (const list_metrics& l : lists) {
    figure f{&l};
    if (l.compiled) {
      f.has_edition = l.header.dated;
      if (f.has_edition)
        f.edition = edition_timestamp(&l.header);
      f.nodes = static_cast<std::int64_t>(l.listed);
      f.has_nodes = true;
    } else {
      f.has_edition = previous_value(previous, EDITION, l.label, &f.edition);
      f.has_nodes = previous_value(previous, NODES, l.label, &f.nodes);
    }
    figures.push_back(f);
  }

  std::string text;
  auto samples = [&](const char* name, const char* help, auto value_of) {
    bool headed = false;
    for (const figure& f : figures) {
      std::int64_t value = 0;
      if (!value_of(f, &value))
        continue;
      if (!headed)
        add_metric_header(&text, name, help, "gauge");
      headed = true;
      const metric_label label{"list", f.list->label};
      add_metric_sample(&text, name, {&label, 1}, value);
    }
  };
  samples(EDITION,
          "The publication date of the edition the index holds, as a Unix time (00:00 UTC of "
          "that day).",
          [](const figure& f, std::int64_t* v) {
            *v = f.edition;
            return f.has_edition;
          });
  samples(NODES, "The nodes the index lists from the list, counted as mknlx --list prints them.",
          [](const figure& f, std::int64_t* v) {
            *v = f.nodes;
            return f.has_nodes;
          });
  samples(RUN_TIME, "When mknlx last ran, as a Unix time.", [&](const figure&, std::int64_t* v) {
    *v = run_time;
    return true;
  });
  samples(RUN_STATUS,
          "The exit status of mknlx's last run: 0 index written, 2 written with a note to act "
          "on, 1 not written.",
          [&](const figure&, std::int64_t* v) {
            *v = status;
            return true;
          });
  samples(STALLED, "1 when a nodediff waits for an edition that is not on hand.",
          [](const figure& f, std::int64_t* v) {
            *v = f.list->stalled ? 1 : 0;
            return f.list->compiled;
          });
  return text;
}

bool is_run_metrics_text(std::string_view text) {
  return text.empty() || text.starts_with(OWN_TEXT_START);
}
