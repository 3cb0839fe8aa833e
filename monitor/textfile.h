// Metrics in the Prometheus text format, written as a file for
// node_exporter's (or windows_exporter's) textfile collector, which reads
// every *.prom file of one directory at each scrape.
#ifndef MONITOR_TEXTFILE_H
#define MONITOR_TEXTFILE_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One label of a sample: name="value".  The name is the program's own
// (letters, digits and '_'); the value may be any text.
struct metric_label {
  std::string_view name;
  std::string_view value;
};

// A label value as the format writes it between its quotes: '\\', '"' and
// the line feed escaped, and each byte that is not part of well-formed
// UTF-8 made U+FFFD (the format is UTF-8).
std::string escaped_label_value(std::string_view value);

// Adds the "# HELP name text" and "# TYPE name type" lines that stand
// before the samples of one metric ("gauge", "counter", "untyped").  The
// text's '\\' and line feeds are escaped.  Every sample of a metric must
// follow its lines, before the next metric's.
void add_metric_header(std::string* text, std::string_view name, std::string_view help,
                       std::string_view type);

// Adds one sample line: name{label="value",...} value.  No timestamp: the
// textfile collector refuses samples that carry one.
void add_metric_sample(std::string* text, std::string_view name,
                       std::span<const metric_label> labels, std::int64_t value);

// Replaces the file at path with text, through a temporary file in its
// directory (".NAME.XXXXXX", which the collector's *.prom never matches)
// and a rename, so that a scrape reads the old figures or the new ones,
// never part of a file.  False, with *error set ("cannot write PATH:
// reason") and the old file as it was, when it could not be written.
bool write_metrics_file(const char* path, std::string_view text, std::string* error);

#endif
