// Metrics in the Prometheus text format, written as a file for
// node_exporter's (or windows_exporter's) textfile collector, which reads
// every *.prom file of one directory at each scrape.
#ifndef MONITOR_TEXTFILE_H
#define MONITOR_TEXTFILE_H

#include <cstddef>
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

// Metrics take a few lines: a larger file is another program's.
constexpr std::size_t MOST_METRICS_BYTES = std::size_t{1} << 20;

// Whether the file at path may be replaced by program's metrics, since the
// rename would lose anything else named by mistake (a list, a log, another
// program's metrics) and a device or FIFO is no file to replace: it is new,
// or a regular file that is empty or that own() takes for program's own
// metrics.  *text gets its text (empty when new), read to
// MOST_METRICS_BYTES.  False, with *error set ("--metrics PATH is not a
// regular file", "... holds something other than the metrics PROGRAM
// writes; it replaces only its own file or an empty one", "cannot look at
// PATH: reason", "cannot read PATH: reason"), when it may not.
bool read_replaceable_metrics(const char* path, bool (*own)(std::string_view text),
                              std::string_view program, std::string* text, std::string* error);

#endif
