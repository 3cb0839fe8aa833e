// mknlx --check: is the index the compile of the newest edition on hand,
// and how old is that edition?  The verdict as a monitoring plugin gives
// it (monitor/plugin_output.h): a state, one line of text, the figures.
#ifndef MKNLX_CHECK_H
#define MKNLX_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/plugin_output.h"
#include "nodelist/edition.h"

constexpr std::int64_t SECONDS_PER_DAY = 86400;

// The Unix time of 00:00 UTC on a dated edition's publication date.
std::int64_t edition_timestamp(const edition_header* h);

// Whole days from a dated edition's publication date to the date of now
// (both UTC); 0 for a date still to come (a clock set behind, an edition
// released ahead of its date).  Whole days, so that the figure stays the
// same all day long: last Friday's edition is 8 days old on the Saturday
// morning of the weekly run, not 8 days and some hours.
std::int64_t edition_age_days(const edition_header* h, std::int64_t now);

// The edition of one list that the compile took.
struct checked_edition {
  std::string name;  // "NODELIST.009"
  edition_header header;
};

// How the index compares with the compile of the editions on hand.
enum class index_match {
  same,        // byte for byte
  differs,     // mknlx has not run since the editions came, or failed
  missing,     // no file of its name
  unreadable,  // index_error says why
};

// What the check found.  When a run would fail on what is on hand (a
// nodediff that fits cannot be applied or fails its CRC, an edition gives
// no Zone line), run_error holds the run's message, and the editions and
// the count are those of the editions on hand without the nodediffs.
struct check_findings {
  std::string index;                      // "NODELIST.NLX"
  std::vector<checked_edition> editions;  // one a list, in the order compiled
  unsigned long listed = 0;               // nodes of the compile, as --list counts them
  std::string run_error;
  index_match match = index_match::same;
  std::string index_error;           // "cannot read NODELIST.NLX: reason"
  std::vector<std::string> stalled;  // nodediffs that fit no edition on hand
};

// -w and -c, in seconds.
struct check_limits {
  std::int64_t warning = 8 * SECONDS_PER_DAY;
  std::int64_t critical = 15 * SECONDS_PER_DAY;
};

struct check_verdict {
  plugin_state state = plugin_state::unknown;
  std::string text;  // what follows "NODELIST OK - "
  std::vector<perf_figure> figures;
};

// CRITICAL when a run would fail, when the index is missing, unreadable or
// not the compile, or when the oldest edition is older than
// limits->critical; WARNING when it is older than limits->warning or a
// nodediff fits no edition on hand; OK otherwise.  The figures: the oldest
// edition's age in seconds, a whole number of days (when an edition is
// dated), and the nodes of the compile.
check_verdict judge_check(const check_findings* f, const check_limits* limits, std::int64_t now);

#endif
