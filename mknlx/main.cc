// mknlx - keep the index that nodechk reads current from the nodelists
// that the network distributes.
//
// usage: mknlx [-q] [-o FILE] [--no-crc] [--force] [--diff BASE] [LIST...]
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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "host/atomic_file.h"
#include "host/mapped_file.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "mknlx/compile.h"
#include "mknlx/output.h"
#include "nlx/index_reader.h"
#include "nodelist/archive.h"
#include "nodelist/load.h"
#include "nodelist/refusal.h"
#include "version.h"

namespace {

constexpr char USAGE[] =
    "usage: mknlx [-q] [-o FILE] [--no-crc] [--force] [--diff BASE] [LIST...]\n"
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
    "  --list       print every node that the index FILE (default\n"
    "               NODELIST.NLX) lists, one zone:net/node a line\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "\n"
    "Exit status: 0 index written, 2 written with lines left out or a note\n"
    "to act on, 1 the index not written; --list: 0 listed, 2 zones\n"
    "decrease, 1 not read.\n";

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOTHING_WRITTEN = 1;
constexpr int EXIT_NOTED = 2;  // lines left out, or a note to act on
constexpr int EXIT_ZONES_DECREASE = 2;

enum class command { compile, list, help, version, usage_error };

struct options {
  const char* output = nullptr;     // -o FILE
  const char* diff_base = nullptr;  // --diff BASE
  bool no_crc = false;
  bool force = false;
  bool quiet = false;
  std::vector<const char*> files;  // lists, or the index for --list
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

// Options may stand anywhere before "--"; "-" alone is a file name.
command parse_args(int argc, char** argv, options* opts) {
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
    } else if (arg == "--no-crc") {
      opts->no_crc = true;
    } else if (arg == "--force") {
      opts->force = true;
    } else if (arg == "-q" || arg == "--quiet") {
      opts->quiet = true;
    } else if (arg == "-o" || arg == "--diff") {
      if (i + 1 == argc) {
        usage_error(arg == "-o" ? "option -o needs a file name"
                                : "option --diff needs a base name");
        return command::usage_error;
      }
      (arg == "-o" ? opts->output : opts->diff_base) = argv[++i];
    } else if (arg.starts_with("-o")) {
      opts->output = argv[i] + 2;
    } else {
      const std::string message = "unknown option " + std::string(arg);
      usage_error(message.c_str());
      return command::usage_error;
    }
  }
  if (list) {
    if (opts->output != nullptr || opts->diff_base != nullptr || opts->no_crc || opts->force ||
        opts->quiet) {
      usage_error("--list takes no other option");
      return command::usage_error;
    }
    if (opts->files.size() > 1) {
      usage_error("--list reads one index file");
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

int compile_lists(const options* opts) {
  // A file size limit (ulimit -f) fails a write with a message, as a full
  // disk does, and the temporary file is removed.
  file_size_limit_fails_writes();
  const char* output = opts->output != nullptr ? opts->output : DEFAULT_INDEX;
  path_kind output_kind = path_kind::absent;
  std::string error;
  if (!check_index_path(output, &output_kind, &error))
    return fail(error);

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
  for (const list_source& source : sources) {
    warned = warned || source.warned;
    if (!check_not_an_input(output, &source, &error))
      return fail(error);
    const unsigned long zones_before = index.zones;
    const std::size_t reported = index.skipped.size();
    compile_nodelist(source.name, source.text, &index);
    // A file that is no nodelist at all gets one message, not one a line.
    if (index.zones == zones_before)
      return fail(no_zone_line_message(source.name, PROGRAM_NAME));
    for (std::size_t i = reported; i < index.skipped.size(); ++i)
      say_line(index.skipped[i].message);
  }

  if (opts->output != nullptr && !check_named_index(output, &error))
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
  return index.skipped.empty() && index.dropped == 0 && !warned ? EXIT_WRITTEN : EXIT_NOTED;
}

// An allocation that fails (a list of hundreds of megabytes on a small
// machine) ends the run with a message, never an abort.
int compile_lists_in_memory(const options* opts) {
  try {
    return compile_lists(opts);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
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
  switch (parse_args(argc, argv, &opts)) {
    case command::help:
      return put_stdout(USAGE);
    case command::version:
      std::printf("%.*s %.*s\n%s\n", static_cast<int>(PROGRAM_NAME.size()), PROGRAM_NAME.data(),
                  static_cast<int>(GWT_VERSION.size()), GWT_VERSION.data(),
                  archive_formats().c_str());
      return put_stdout("");
    case command::usage_error:
      return EXIT_NOTHING_WRITTEN;
    case command::list:
      return list_index(&opts);
    case command::compile: {
      quiet = opts.quiet;
      const int status = compile_lists_in_memory(&opts);
      release_held_lines(status);
      return status;
    }
  }
  return EXIT_NOTHING_WRITTEN;
}
