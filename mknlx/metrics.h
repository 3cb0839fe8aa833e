// The metrics of an mknlx run, for node_exporter's textfile collector
// (--metrics FILE), and the names by which the lists go there and in
// --check's status line.
#ifndef MKNLX_METRICS_H
#define MKNLX_METRICS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/edition.h"

// The name of each list that a run on these LISTs compiles, in the order
// compiled (lists left out as the run leaves them out): the list's name
// in capitals for a base name or an edition ("NODELIST" for "NODELIST",
// "dir/nodelist" or "NODELIST.009"), the file name for another file
// ("local.txt").  No LIST is NODELIST.  A name that two lists would share
// is given as the LIST itself for the second.
std::vector<std::string> list_labels(const std::vector<const char*>& lists);

// What a run's metrics say of one list.
struct list_metrics {
  std::string label;
  bool compiled = false;  // the run compiled it; the figures below are its
  edition_header header;  // the edition compiled
  unsigned long listed = 0;
  bool stalled = false;  // a nodediff fits no edition on hand
};

// The text of the metrics file: the date of each dated edition compiled
// (fidonet_nodelist_edition_timestamp_seconds), its nodes, the run's time
// and exit status, and whether its chain of nodediffs has stopped.  For a
// list the run did not compile (a run that failed) the edition's date and
// its nodes are those in previous, the file's text before the run, since
// the index still holds what the run before it wrote; its stall is not
// known then and is left out.
std::string run_metrics_text(const std::vector<list_metrics>& lists, std::int64_t run_time,
                             int status, std::string_view previous);

// True when text may be replaced by the metrics of a run: it is empty, or
// the metrics that mknlx writes.  Anything else (another program's
// metrics, the operator's file named by mistake) is kept.
bool is_run_metrics_text(std::string_view text);

#endif
