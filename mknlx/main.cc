// mknlx - keep the index that nodechk reads current from the nodelists
// that the network distributes.
//
// usage: mknlx [-q] [-o FILE] [--no-crc] [--force] [--diff BASE] [--metrics FILE] [LIST...]
//        mknlx --check [-w DAYS] [-c DAYS] [-o FILE] [--no-crc] [--diff BASE] [LIST...]
//        mknlx --list [FILE]
//        mknlx --help | --version
//
// -q/--quiet writes nothing when all went well (status 0), for cron.
//
// A LIST is a nodelist text, an archive that holds one, or a base name
// such as NODELIST that names no file: then the newest edition beside it
// (BASE.nnn or BASE.Znn, judged by the publication date in its first line)
// is brought up to date with the nodediffs found beside it, the new
// edition is written as BASE.nnn, and that is compiled.  Every list's CRC
// is checked.  The index (NODELIST.NLX or FILE) is written to a temporary
// file, flushed and renamed over the old one, and only when nothing looks
// wrong: no list without a Zone line, no index with fewer than half the
// nodes of the one it replaces (unless --force), no -o that names an input
// or anything but a regular file.  --list prints the nodes that an index
// lists, one zone:net/node a line, as the lookup reads them.
//
// Exit status: 0 written, 2 written with lines left out or a note that
// needs the operator (a chain of nodediffs that stopped, a CRC that could
// not be read), 1 nothing written.  --list: 0 listed, 2 listed but its zones decrease, 1 not read.
//
// For monitoring: --metrics FILE writes, after the run, the run's figures
// for node_exporter's textfile collector (mknlx/metrics.h).  --check
// writes nothing: it makes in memory the compile that a run would make
// now and compares it with the index, and says in one line, as a Nagios
// or Icinga plugin, whether the index holds it and how old its edition
// is (mknlx/check.h); status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.
//
// For tests: the environment variable GWT_NOW (seconds since 1970, UTC),
// read in run_time() alone, stands for the clock: the "now" of the ages
// of --check and of the run time of --metrics.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "host/atomic_file.h"
#include "host/file_identity.h"
#include "host/mapped_file.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "mknlx/check.h"
#include "mknlx/compile.h"
#include "mknlx/metrics.h"
#include "mknlx/output.h"
#include "monitor/plugin_output.h"
#include "monitor/textfile.h"
#include "nlx/index_reader.h"
#include "nodelist/archive.h"
#include "nodelist/load.h"
#include "nodelist/refusal.h"
#include "version.h"

namespace {

constexpr char USAGE[] =
    "usage: mknlx [-q] [-o FILE] [--no-crc] [--force] [--diff BASE] [--metrics FILE] [LIST...]\n"
    "       mknlx --check [-w DAYS] [-c DAYS] [-o FILE] [--no-crc] [--diff BASE] [LIST...]\n"
    "       mknlx --list [FILE]\n"
    "       mknlx --help | --version\n"
    "\n"
    "Compile FidoNet nodelists into the binary index that nodechk reads.\n"
    "A LIST is a nodelist, an archive that holds one (zip), or a base name\n"
    "such as NODELIST that names no file: then the newest edition beside it\n"
    "(BASE.nnn or BASE.Znn, by the date in its first line) is brought up to\n"
    "date with the nodediffs beside it (NODEDIFF.nnn, NODEDIFF.Znn), written\n"
    "as BASE.nnn and compiled.  With no LIST the base name is NODELIST.\n"
    "CRCs are checked; the old index is replaced atomically, and kept when\n"
    "anything is wrong.\n"
    "\n"
    "  -o FILE      write the index to FILE (default NODELIST.NLX); an\n"
    "               existing FILE must be an index or empty\n"
    "  -q, --quiet  write nothing when all went well (status 0)\n"
    "  --no-crc     compile a list whose CRC does not match\n"
    "  --force      write an index with fewer than half the nodes of the\n"
    "               one it replaces\n"
    "  --diff BASE  take the nodediffs from BASE.nnn and BASE.Znn\n"
    "               (default NODEDIFF beside the base name)\n"
    "  --metrics FILE  after the run, write its figures to FILE (name it\n"
    "               *.prom in node_exporter's textfile directory)\n"
    "  --check      write nothing; say in one line, as a monitoring plugin,\n"
    "               whether the index holds the compile of the newest\n"
    "               edition on hand, and how old that edition is\n"
    "  -w, --warning DAYS   with --check: WARNING when it is older (default 8)\n"
    "  -c, --critical DAYS  with --check: CRITICAL when it is older (default 15)\n"
    "  --list       print every node that the index FILE (default\n"
    "               NODELIST.NLX) lists, one zone:net/node a line\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "\n"
    "Exit status: 0 index written, 2 written with lines left out or a note\n"
    "to act on, 1 the index not written; --list: 0 listed, 2 zones\n"
    "decrease, 1 not read; --check: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.\n";

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOTHING_WRITTEN = 1;
constexpr int EXIT_NOTED = 2;  // lines left out, or a note to act on
constexpr int EXIT_ZONES_DECREASE = 2;

enum class command { compile, list, check, help, version, usage_error };

struct options {
  const char* output = nullptr;     // -o FILE
  const char* diff_base = nullptr;  // --diff BASE
  const char* metrics = nullptr;    // --metrics FILE
  bool no_crc = false;
  bool force = false;
  bool quiet = false;
  bool check = false;  // --check: its errors are an UNKNOWN line, --help status 3
  bool limits_given = false;
  check_limits limits;             // -w, -c
  std::vector<const char*> files;  // lists, or the index for --list
  std::string error;               // what is wrong with the command line
};

// --- messages ------------------------------------------------------------

// With --quiet the messages wait here until the status is known: none is
// written when it is 0.
bool quiet = false;
std::vector<std::string> held_lines;

// Each line goes out whole, in one write, so that the lines of runs that
// share a log never interleave.
void put_line(std::string line) {
  if (quiet) {
    held_lines.push_back(std::move(line));
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The lines held back by --quiet, written unless all went well.
void release_held_lines(int status) {
  if (status != EXIT_WRITTEN)
    for (const std::string& line : held_lines)
      std::fwrite(line.data(), 1, line.size(), stderr);
  held_lines.clear();
}

// Every message repeats bytes of the input (names, fields), so control
// characters in all of them are shown as '?', on a terminal or into a
// pipe or a file (cron's mail) alike; the line end is the program's own.
void say_line(std::string_view text) {
  put_line(masked_text(text) + '\n');
}

void say(std::string_view text) {
  put_line("mknlx: " + masked_text(text) + '\n');
}

// A run that ends without writing the index.
int fail(std::string_view text) {
  say(std::string(text) + " (no index written)");
  return EXIT_NOTHING_WRITTEN;
}

void usage_error(const char* message) {
  if (message != nullptr)
    say(message);
  std::fputs(USAGE, stderr);
}

constexpr std::string_view PROGRAM_NAME = "mknlx";

// Writes text on standard output; says so and gives status 1 when it
// cannot be written (a full disk, a closed descriptor).
int put_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return flush_standard_output(PROGRAM_NAME) ? EXIT_WRITTEN : EXIT_NOTHING_WRITTEN;
}

// --- command line ----------------------------------------------------------

// DAYS as -w and -c take them: a non-negative number of days, fractions
// allowed ("7.5"), in seconds.
bool parse_days(std::string_view text, std::int64_t* seconds) {
  constexpr double MOST_DAYS = 1e6;
  double days = 0;
  const bool plain =
      !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), days, std::chars_format::fixed);
  if (!plain || ec != std::errc() || end != text.data() + text.size() || days > MOST_DAYS)
    return false;
  *seconds = std::llround(days * static_cast<double>(SECONDS_PER_DAY));
  return true;
}

// -w DAYS, -wDAYS, --warning DAYS, --warning=DAYS, and the same of -c and
// --critical.
struct days_option {
  std::string_view name;  // as the messages name it
  bool warning = false;
  bool attached = false;  // value given in the same argument
  std::string_view value;
};

bool is_days_option(std::string_view arg, days_option* o) {
  for (const std::string_view name : {"--warning", "--critical", "-w", "-c"}) {
    if (!arg.starts_with(name))
      continue;
    std::string_view rest = arg.substr(name.size());
    if (name.size() > 2 && !rest.empty() && !rest.starts_with('='))
      return false;  // --warningX
    o->name = name;
    o->warning = name[1] == 'w' || name[2] == 'w';
    o->attached = !rest.empty();
    o->value = name.size() > 2 && o->attached ? rest.substr(1) : rest;
    return true;
  }
  return false;
}

// An empty name on the command line names no file: said as such, not as
// a file that is missing.  The message, or nullptr when there is none.
const char* empty_name_message(const options* opts, bool list) {
  if (opts->output != nullptr && *opts->output == '\0')
    return "option -o needs a file name, not an empty name";
  if (opts->diff_base != nullptr && *opts->diff_base == '\0')
    return "option --diff needs a base name, not an empty name";
  if (opts->metrics != nullptr && *opts->metrics == '\0')
    return "option --metrics needs a file name, not an empty name";
  for (const char* file : opts->files)
    if (*file == '\0')
      return list ? "an empty name is no index file" : "an empty name is no LIST";
  return nullptr;
}

// Options may stand anywhere before "--"; "-" alone is a file name.
command parse_args(int argc, char** argv, options* opts) {
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
    opts->check = opts->check || std::string_view(argv[i]) == "--check";
  bool list = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      opts->files.push_back(argv[i]);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      return command::help;
    } else if (arg == "--version") {
      return command::version;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--check") {
    } else if (arg == "--no-crc") {
      opts->no_crc = true;
    } else if (arg == "--force") {
      opts->force = true;
    } else if (arg == "-q" || arg == "--quiet") {
      opts->quiet = true;
    } else if (arg == "-o" || arg == "--diff" || arg == "--metrics") {
      if (i + 1 == argc) {
        opts->error = arg == "-o"       ? "option -o needs a file name"
                      : arg == "--diff" ? "option --diff needs a base name"
                                        : "option --metrics needs a file name";
        return command::usage_error;
      }
      (arg == "-o" ? opts->output : arg == "--diff" ? opts->diff_base : opts->metrics) = argv[++i];
    } else if (arg.starts_with("--metrics=")) {
      opts->metrics = argv[i] + 10;
    } else if (arg.starts_with("-o")) {
      opts->output = argv[i] + 2;
    } else if (days_option o; is_days_option(arg, &o)) {
      if (!o.attached) {
        if (i + 1 == argc) {
          opts->error = "option " + std::string(o.name) + " needs a number of days";
          return command::usage_error;
        }
        o.value = argv[++i];
      }
      if (!parse_days(o.value, o.warning ? &opts->limits.warning : &opts->limits.critical)) {
        opts->error = "option " + std::string(o.name) + ": \"" + std::string(o.value) +
                      "\" is not a number of days (a number from 0: 8, 7.5)";
        return command::usage_error;
      }
      opts->limits_given = true;
    } else {
      opts->error = "unknown option " + std::string(arg);
      return command::usage_error;
    }
  }
  if (const char* empty_name = empty_name_message(opts, list); empty_name != nullptr) {
    opts->error = empty_name;
    return command::usage_error;
  }
  if (opts->check) {
    if (list || opts->metrics != nullptr || opts->force || opts->quiet) {
      opts->error = "--check takes no --list, --metrics, --force or --quiet";
      return command::usage_error;
    }
    return command::check;
  }
  if (opts->limits_given) {
    opts->error = "-w and -c go with --check";
    return command::usage_error;
  }
  if (list) {
    if (opts->output != nullptr || opts->diff_base != nullptr || opts->no_crc || opts->force ||
        opts->quiet || opts->metrics != nullptr) {
      opts->error = "--list takes no other option";
      return command::usage_error;
    }
    if (opts->files.size() > 1) {
      opts->error = "--list reads one index file";
      return command::usage_error;
    }
    return command::list;
  }
  return command::compile;
}

// Says the notes that a step left, in order.
void say_notes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes)
    say(note);
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The zones an index lists, each once however many Zone lines name it.
std::size_t distinct_zones(const nodelist_index* index) {
  std::vector<std::uint16_t> zones;
  for (const zone_block& block : index->blocks)
    zones.push_back(block.zone);
  std::sort(zones.begin(), zones.end());
  return static_cast<std::size_t>(std::unique(zones.begin(), zones.end()) - zones.begin());
}

// The summary names the editions compiled, with their dates, so that a
// run that compiled last week's list again says so.
void print_summary(const char* path, const std::deque<list_source>& sources,
                   const nodelist_index* index, unsigned long listed) {
  std::string from;
  for (const list_source& source : sources) {
    const edition_header header = read_edition_header(first_line(source.text));
    from += (from.empty() ? "" : ", ") + edition_named(source.name, &header);
  }
  std::string summary = counted(listed, "node listed", "nodes listed") + " (" +
                        counted(distinct_zones(index), "zone", "zones") + ", " +
                        counted(index->nets, "net", "nets") + ", " +
                        counted(index->nodes, "node", "nodes") + "), " +
                        counted(index->skipped.size(), "line skipped", "lines skipped");
  if (index->dropped != 0)
    summary += ", " + counted(index->dropped, "entry", "entries") + " below refused lines left out";
  say(std::string("wrote ") + path + " from " + from + ": " + summary);
}

// --- the run's metrics (--metrics FILE) --------------------------------------

// The clock: now, or for tests the time that GWT_NOW gives (seconds since
// 1970, UTC), read here alone.
std::int64_t run_time() {
  if (const char* now = std::getenv("GWT_NOW")) {
    std::int64_t seconds = 0;
    const std::string_view text = now;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec == std::errc() && end == text.data() + text.size())
      return seconds;
  }
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// What the run tells --metrics.
struct run_record {
  bool metrics_checked = false;     // FILE may be replaced
  std::string previous;             // FILE's text before the run
  std::vector<list_metrics> lists;  // named from the command line, filled once written
};

// A file's whole text, or its first `most` bytes and one more (enough to
// tell that it is longer).
bool read_whole_file(const char* path, std::size_t most, std::string* text, std::string* error) {
  std::FILE* file = open_regular_file(path, error);
  if (file == nullptr)
    return false;
  char buffer[4096];
  std::size_t got = 0;
  while (text->size() <= most && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text->append(buffer, got);
  const bool read = std::ferror(file) == 0;
  if (!read)
    *error = std::string("cannot read ") + path + ": " + std::strerror(errno);
  std::fclose(file);
  return read;
}

// FILE of --metrics may be replaced: not the index, and new, empty or the
// metrics of an earlier run; *previous gets its text.
bool check_metrics_path(const char* metrics, const char* output, std::string* previous,
                        std::string* error) {
  if (same_destination(metrics, output)) {
    *error = std::string("--metrics ") + metrics + " is the index";
    return false;
  }
  return read_replaceable_metrics(metrics, is_run_metrics_text, PROGRAM_NAME, previous, error);
}

// Writes the run's metrics once its status is known; a write that fails
// is said, and a run that went well then ends with status 2.
int write_run_metrics(const options* opts, const run_record* record, int status) {
  const std::string text = run_metrics_text(record->lists, run_time(), status, record->previous);
  std::string error;
  if (write_metrics_file(opts->metrics, text, &error))
    return status;
  say(error);
  return status == EXIT_WRITTEN ? EXIT_NOTED : status;
}

// --- the run -----------------------------------------------------------------

int compile_lists(const options* opts, run_record* record) {
  // A file size limit (ulimit -f) fails a write with a message, as a full
  // disk does, and the temporary file is removed.
  file_size_limit_fails_writes();
  const char* output = opts->output != nullptr ? opts->output : DEFAULT_INDEX;
  path_kind output_kind = path_kind::absent;
  std::string error;
  if (!check_index_path(output, &output_kind, &error) ||
      !check_not_an_edition_name(output, opts->files, opts->diff_base, &error))
    return fail(error);
  if (opts->metrics != nullptr) {
    if (!check_metrics_path(opts->metrics, output, &record->previous, &error))
      return fail(error);
    record->metrics_checked = true;
    for (const std::string& label : list_labels(opts->files)) {
      list_metrics m;
      m.label = label;
      record->lists.push_back(m);
    }
  }

  list_policy policy;
  policy.program = PROGRAM_NAME;
  policy.no_crc = opts->no_crc;
  policy.diff_base = opts->diff_base;
  std::deque<list_source> sources;
  std::vector<std::string> notes;
  const bool loaded = load_sources(opts->files, &policy, &sources, &notes, &error);
  say_notes(notes);
  if (!loaded)
    return fail(error);

  nodelist_index index;
  bool warned = false;
  std::vector<unsigned long> listed_of;  // each source's nodes, as --list counts them
  for (const list_source& source : sources) {
    warned = warned || source.warned;
    if (!check_not_an_input(output, &source, &error))
      return fail(error);
    if (opts->metrics != nullptr && !source.new_edition.empty() &&
        same_destination(opts->metrics, source.new_edition.c_str())) {
      record->metrics_checked = false;
      return fail(std::string("--metrics ") + opts->metrics +
                  " is the new edition that this run writes");
    }
    const unsigned long zones_before = index.zones;
    const unsigned long entries_before = index.zones + index.nets + index.nodes;
    const std::size_t reported = index.skipped.size();
    compile_nodelist(source.name, source.text, &index);
    // A file that is no nodelist at all gets one message, not one a line.
    if (index.zones == zones_before)
      return fail(no_zone_line_message(source.name, PROGRAM_NAME));
    for (std::size_t i = reported; i < index.skipped.size(); ++i)
      say_line(index.skipped[i].message);
    listed_of.push_back(index.zones + index.nets + index.nodes - entries_before);
  }

  if (!check_index_file(output, opts->output != nullptr, &error))
    return fail(error);
  const std::string index_bytes = index_file_bytes(ordered_index_words(&index));
  const unsigned long listed = listed_entries(index_bytes);
  if (!check_node_count(output, output_kind, opts->force, listed, &error))
    return fail(error);

  notes.clear();
  const bool written = write_outputs(output, sources, index_bytes, &notes, &error);
  say_notes(notes);
  if (!written)
    return fail(error);
  print_summary(output, sources, &index, listed);
  if (record->lists.size() == sources.size())
    for (std::size_t i = 0; i < sources.size(); ++i) {
      list_metrics* m = &record->lists[i];
      m->compiled = true;
      m->header = read_edition_header(first_line(sources[i].text));
      m->listed = listed_of[i];
      m->stalled = !sources[i].stalled.empty();
    }
  return index.skipped.empty() && index.dropped == 0 && !warned ? EXIT_WRITTEN : EXIT_NOTED;
}

// An allocation that fails (a list of hundreds of megabytes on a small
// machine) ends the run with a message, never an abort.
int compile_lists_in_memory(const options* opts, run_record* record) {
  try {
    return compile_lists(opts, record);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}

// --- --check ----------------------------------------------------------------

// The index at path compared with the compile: the same bytes, or not.
void compare_index(const char* path, std::string_view compiled, check_findings* f) {
  switch (kind_of_path(path)) {
    case path_kind::absent:
      f->match = index_match::missing;
      return;
    case path_kind::other:
      f->match = index_match::unreadable;
      f->index_error = std::string(path) + " is not a regular file";
      return;
    case path_kind::unknown:
      f->match = index_match::unreadable;
      f->index_error = std::string("cannot look at ") + path + ": " + std::strerror(errno);
      return;
    case path_kind::regular:
      break;
  }
  std::string bytes;
  if (!read_whole_file(path, static_cast<std::size_t>(-1), &bytes, &f->index_error)) {
    f->match = index_match::unreadable;
    return;
  }
  f->match = bytes == compiled ? index_match::same : index_match::differs;
}

// Makes in memory the compile that a run would make now (the newest
// edition beside a base name brought up to date with the nodediffs
// beside it) and judges the index by it.  When a run would fail on what
// is on hand, the editions on hand as they are stand in, for the text and
// the figures, and the state is CRITICAL; when not even they can be had,
// it is UNKNOWN.
check_verdict check_lists(const options* opts, const char* output) {
  check_findings f;
  f.index = output;
  list_policy policy;
  policy.program = PROGRAM_NAME;
  policy.no_crc = opts->no_crc;
  policy.diff_base = opts->diff_base;
  std::deque<list_source> sources;
  std::vector<std::string> notes;  // the run says them; the check's line has no room
  std::string error;
  if (!load_sources(opts->files, &policy, &sources, &notes, &error)) {
    f.run_error = error;
    sources.clear();
    policy.apply_diffs = false;
    std::string plain_error;
    if (!load_sources(opts->files, &policy, &sources, &notes, &plain_error)) {
      // An edition on hand that fails its CRC is a run that fails, not a
      // check that cannot be made: it is judged on the edition read as
      // --no-crc reads it.  With no edition at all, UNKNOWN.
      sources.clear();
      policy.no_crc = true;
      std::string unchecked_error;
      if (opts->no_crc || !load_sources(opts->files, &policy, &sources, &notes, &unchecked_error))
        return check_verdict{plugin_state::unknown, plain_error, {}};
    }
  }
  nodelist_index index;
  for (const list_source& source : sources) {
    const unsigned long zones_before = index.zones;
    compile_nodelist(source.name, source.text, &index);
    if (index.zones == zones_before && f.run_error.empty())
      f.run_error = no_zone_line_message(source.name, PROGRAM_NAME);
    f.editions.push_back({source.name, read_edition_header(first_line(source.text))});
    f.stalled.insert(f.stalled.end(), source.stalled.begin(), source.stalled.end());
  }
  const std::string bytes = index_file_bytes(ordered_index_words(&index));
  f.listed = listed_entries(bytes);
  compare_index(output, bytes, &f);
  return judge_check(&f, &opts->limits, run_time());
}

// The name the status line starts with: the list's ("NODELIST"), or the
// lists' joined by '+'.
std::string check_service(const options* opts) {
  std::string service;
  for (const std::string& label : list_labels(opts->files))
    service += (service.empty() ? "" : "+") + label;
  return service;
}

int put_check(const options* opts, const check_verdict* v) {
  const std::string line = plugin_status_line(check_service(opts), v->state, v->text, v->figures);
  return put_plugin_status(PROGRAM_NAME, line, v->state);
}

int check_index(const options* opts) {
  const char* output = opts->output != nullptr ? opts->output : DEFAULT_INDEX;
  check_verdict v;
  try {
    v = check_lists(opts, output);
  } catch (const std::bad_alloc&) {
    v = check_verdict{plugin_state::unknown, "out of memory", {}};
  }
  return put_check(opts, &v);
}

// --- --list ----------------------------------------------------------------------

// Streams the index piece by piece: memory stays the same whatever its size.
int list_index(const options* opts) {
  const char* path = opts->files.empty() ? DEFAULT_INDEX : opts->files.front();
  std::string error;
  index_reader reader;
  if (!print_index_nodes(path, stdout, &reader, &error)) {
    say(error);
    return EXIT_NOTHING_WRITTEN;
  }
  if (!flush_standard_output(PROGRAM_NAME))
    return EXIT_NOTHING_WRITTEN;
  const char* note = index_end_note(index_reader_end(&reader));
  if (note != nullptr)
    say(std::string(path) + ": " + note);
  if (reader.zones_decrease) {
    say(std::string(path) + ": zone " + std::to_string(reader.zone_after) + " comes after zone " +
        std::to_string(reader.zone_before) +
        "; nodechk stops at the first zone above the one it looks for and misses what follows");
    return EXIT_ZONES_DECREASE;
  }
  return EXIT_WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
  report_mapped_file_faults(PROGRAM_NAME);
  options opts;
  const command what = parse_args(argc, argv, &opts);
  // A monitoring plugin answers --help, --version and a command line it
  // cannot take with UNKNOWN.
  constexpr int UNKNOWN = static_cast<int>(plugin_state::unknown);
  switch (what) {
    case command::help: {
      const int status = put_stdout(USAGE);
      return opts.check ? UNKNOWN : status;
    }
    case command::version: {
      std::printf("%.*s %.*s\n%s\n", static_cast<int>(PROGRAM_NAME.size()), PROGRAM_NAME.data(),
                  static_cast<int>(GWT_VERSION.size()), GWT_VERSION.data(),
                  archive_formats().c_str());
      const int status = put_stdout("");
      return opts.check ? UNKNOWN : status;
    }
    case command::usage_error:
      if (opts.check) {
        const check_verdict v{plugin_state::unknown, opts.error, {}};
        return put_check(&opts, &v);
      }
      usage_error(opts.error.c_str());
      return EXIT_NOTHING_WRITTEN;
    case command::list:
      return list_index(&opts);
    case command::check:
      return check_index(&opts);
    case command::compile: {
      quiet = opts.quiet;
      run_record record;
      int status = compile_lists_in_memory(&opts, &record);
      if (opts.metrics != nullptr && record.metrics_checked)
        status = write_run_metrics(&opts, &record, status);
      release_held_lines(status);
      return status;
    }
  }
  return EXIT_NOTHING_WRITTEN;
}
