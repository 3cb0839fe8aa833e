// nodeinfo - who a FidoNet node is and how mail reaches it: its nodelist
// entry, its internet addresses, its route, its points.
//
// usage: nodeinfo [-l LIST]... [--json] [--no-crc] ADDRESS...
//        nodeinfo [-l LIST]... [--json] [--no-crc] --sysop TEXT
//        nodeinfo --help | --version
//
// A LIST is taken as mknlx takes it: a nodelist or pointlist text, an
// archive that holds one, or a base name such as NODELIST that names no
// file, meaning its newest edition (BASE.nnn or BASE.Znn, by the date in
// its first line); without -l it is NODELIST.  nodeinfo applies no
// nodediffs and writes no file.  Every list's CRC is checked as mknlx
// checks it.  Lists are searched in the order given, each read once for
// every address asked: for an address, the first entry that lists it
// answers; a pattern ("*" for the net, the node or the point) lists every
// match in list order, of each address only the first list's entries.  A
// list named twice is searched once; a list that mknlx refuses (lines that
// end in CR alone, no Zone line) is refused.  --sysop lists every entry whose sysop name holds
// TEXT.  The answers come in the order asked, as blocks of text or, with
// --json, one JSON object a line.
//
// Exit status: 0 everything asked was answered, 2 an address, a pattern or
// a search found nothing, 1 an error (a bad address, a list missing or
// unreadable, a CRC that fails).
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_identity.h"
#include "host/mapped_file.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "nodeinfo/list_feed.h"
#include "nodeinfo/list_search.h"
#include "nodeinfo/node_address.h"
#include "nodeinfo/record_output.h"
#include "nodelist/load.h"
#include "nodelist/refusal.h"
#include "version.h"

namespace {

constexpr char USAGE[] =
    "usage: nodeinfo [-l LIST]... [--json] [--no-crc] ADDRESS...\n"
    "       nodeinfo [-l LIST]... [--json] [--no-crc] --sysop TEXT\n"
    "       nodeinfo --help | --version\n"
    "\n"
    "Show the nodelist entries of FidoNet addresses: status, system, sysop,\n"
    "phone, speed, flags, internet addresses (binkp, ifcico, telnet, vmodem)\n"
    "and route (region, host, hub, or the boss of a point).\n"
    "ADDRESS is zone:net/node[.point][@domain]; '*' stands for any net, node\n"
    "or point.  A LIST is a nodelist or pointlist, an archive that holds one,\n"
    "or a base name such as NODELIST that names no file: then its newest\n"
    "edition (BASE.nnn or BASE.Znn, by the date in its first line).  Lists\n"
    "are searched in the order given; without -l, LIST is NODELIST.\n"
    "\n"
    "  -l LIST       search LIST (may be given more than once)\n"
    "  --json        one JSON object a line\n"
    "  --no-crc      take a list whose CRC does not match\n"
    "  --sysop TEXT  every entry whose sysop name holds TEXT (in any case,\n"
    "                an underscore read as a blank)\n"
    "  -h, --help    print this text\n"
    "  --version     print the version\n"
    "\n"
    "Exit status: 0 everything asked was found, 2 something was not found,\n"
    "1 an error (a bad address, a list missing or unreadable, a failed CRC).\n";

constexpr std::string_view PROGRAM_NAME = "nodeinfo";

constexpr int EXIT_ANSWERED = 0;
constexpr int EXIT_ERROR = 1;
constexpr int EXIT_NOT_FOUND = 2;

enum class command { search, help, version, usage_error };

struct options {
  std::vector<const char*> lists;  // -l LIST, in order
  bool json = false;
  bool no_crc = false;
  bool by_sysop = false;
  std::string_view sysop;  // --sysop TEXT
  std::vector<const char*> addresses;
};

// --- messages ------------------------------------------------------------

// Messages repeat the command line's and the lists' bytes: their control
// characters are shown as '?' wherever the message goes.  Each line is
// written whole, in one call, so that it does not mix with the lines of
// other programs writing to the same log.
void say(std::string_view text) {
  const std::string line = std::string(PROGRAM_NAME) + ": " + masked_text(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void usage_error(std::string_view message) {
  say(message);
  std::fputs(USAGE, stderr);
}

// --- command line ----------------------------------------------------------

// Options may stand anywhere before "--".  --help and --version are
// options only alone, as the other tools take them.
command parse_args(int argc, char** argv, options* opts) {
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "-h" || only == "--help")
      return command::help;
    if (only == "--version")
      return command::version;
  }
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      opts->addresses.push_back(argv[i]);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help" || arg == "--version") {
      usage_error(std::string(arg) + " takes no other argument");
      return command::usage_error;
    } else if (arg == "--json") {
      opts->json = true;
    } else if (arg == "--no-crc") {
      opts->no_crc = true;
    } else if (arg == "-l" || arg == "--sysop") {
      if (i + 1 == argc) {
        usage_error(arg == "-l" ? "option -l needs a list" : "option --sysop needs a text");
        return command::usage_error;
      }
      if (arg == "-l") {
        opts->lists.push_back(argv[++i]);
      } else {
        if (opts->by_sysop) {
          usage_error("--sysop may be given only once");
          return command::usage_error;
        }
        opts->by_sysop = true;
        opts->sysop = argv[++i];
      }
    } else if (arg.starts_with("-l")) {
      opts->lists.push_back(argv[i] + 2);
    } else {
      usage_error("unknown option " + std::string(arg));
      return command::usage_error;
    }
  }
  if (opts->by_sysop && !opts->addresses.empty()) {
    usage_error("--sysop takes no address");
    return command::usage_error;
  }
  if (opts->by_sysop && opts->sysop.empty()) {
    usage_error("--sysop needs a text that is not empty");
    return command::usage_error;
  }
  if (!opts->by_sysop && opts->addresses.empty()) {
    usage_error("no address given");
    return command::usage_error;
  }
  return command::search;
}

// --- lists -------------------------------------------------------------------

// True when a list's file is one searched already, however its name
// reaches it (a list is searched once, as mknlx compiles it once).
bool named_before(const std::string& file, const std::vector<std::string>& searched) {
  for (const std::string& before : searched)
    if (before == file || same_file(before.c_str(), file.c_str()))
      return true;
  return false;
}

// --- answers -------------------------------------------------------------------

// One address of the command line, read.
struct asked_address {
  node_query query;
  std::string shown;  // as the answers show it
};

bool ascii_json = false;  // --json onto a terminal: every character escaped

void put_json_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// Writes the records as blocks (a blank line between two) or JSON lines.
void put_records(const std::vector<node_record>& records, bool as_json, bool* first_block) {
  for (const node_record& r : records) {
    if (as_json) {
      put_json_line(record_json(&r, ascii_json));
      continue;
    }
    if (!*first_block)
      std::fputc('\n', stdout);
    *first_block = false;
    put_record_text(stdout, &r);
  }
}

// Reads the addresses of the command line into the request, each with
// the text its answers show; a bad one is named, and the status is then
// EXIT_ERROR (the others are still answered).
int parse_addresses(const options* opts, search_request* request,
                    std::vector<asked_address>* asked) {
  int status = EXIT_ANSWERED;
  if (opts->by_sysop) {
    request->by_sysop = true;
    request->sysop = folded_name(opts->sysop);
  }
  for (const char* text : opts->addresses) {
    asked_address a;
    if (!parse_node_query(text, &a.query)) {
      say(std::string(text) +
          ": not an address (zone:net/node[.point][@domain], '*' for any "
          "net, node or point)");
      status = EXIT_ERROR;
      continue;
    }
    a.shown = query_text(&a.query);
    request->queries.push_back(a.query);
    asked->push_back(std::move(a));
  }
  return status;
}

// Searches every list for everything asked, each list read once; *all_lists
// names the lists searched, for the answers that found nothing.  False,
// the message said, when a list cannot be had, fails its CRC or is no
// list to read: nothing is answered unless every list could be read.
bool search_lists(const options* opts, search_request* request, search_results* results,
                  std::string* all_lists) {
  std::vector<const char*> list_names = opts->lists;
  if (list_names.empty())
    list_names.push_back(DEFAULT_BASE);
  std::vector<std::string> searched;  // the files of the lists, each once
  std::string error;
  for (const char* name : list_names) {
    request->keep_addresses = name != list_names.back();
    list_feed feed;
    std::vector<std::string> notes;
    const bool opened = open_list_feed(name, opts->no_crc, PROGRAM_NAME, &feed, &notes, &error);
    for (const std::string& note : notes)
      say(note);
    if (!opened) {
      say(error);
      return false;
    }
    if (named_before(feed.name, searched)) {
      say(std::string(name) + ": named more than once; searched once");
      continue;
    }
    nodelist_reader reader;
    reader.more = next_list_block;
    reader.source = &feed;
    start_nodelist_reader(&reader, feed.name, &feed.loaded.text);
    const bool has_entries = search_entries(feed.name, &reader, request, results);
    notes.clear();
    const bool finished = finish_list_feed(&feed, &notes, &error);
    for (const std::string& note : notes)
      say(note);
    if (!finished) {
      say(error);
      return false;
    }
    // Lists that mknlx refuses are refused here too, with its messages.
    if (list_lines_end_in_cr_alone(&feed)) {
      say(cr_alone_message(feed.name, PROGRAM_NAME));
      return false;
    }
    if (!has_entries) {
      say(no_zone_line_message(feed.name, PROGRAM_NAME));
      return false;
    }
    searched.push_back(feed.name);
    *all_lists += (all_lists->empty() ? "" : ", ") + feed.name;
  }
  return true;
}

// Writes the answers in the order asked: the sysop search's, then each
// address's, or what found nothing.  EXIT_NOT_FOUND when something found
// nothing, EXIT_ERROR when standard output could not be written.
int print_answers(const options* opts, const search_results* results,
                  const std::vector<asked_address>& asked, const std::string& all_lists) {
  ascii_json = opts->json && stream_is_terminal(stdout);
  bool first_block = true;
  bool some_not_found = false;
  if (opts->by_sysop) {
    put_records(results->sysop_matches, opts->json, &first_block);
    if (results->sysop_matches.empty()) {
      some_not_found = true;
      if (opts->json) {
        put_json_line(no_sysop_json(opts->sysop, ascii_json));
      } else {
        std::fputs("no sysop name holds \"", stdout);
        put_untrusted_text(stdout, opts->sysop);
        std::fputs("\" in ", stdout);
        put_untrusted_text(stdout, all_lists);
        std::fputc('\n', stdout);
      }
    }
  }
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const std::vector<node_record>& answers = results->answers[i];
    put_records(answers, opts->json, &first_block);
    if (!answers.empty())
      continue;
    some_not_found = true;
    if (opts->json) {
      put_json_line(unlisted_json(asked[i].shown, ascii_json));
    } else {
      if (!first_block)
        std::fputc('\n', stdout);
      first_block = false;
      put_unlisted_text(stdout, asked[i].shown, all_lists);
    }
  }
  if (!flush_standard_output(PROGRAM_NAME))
    return EXIT_ERROR;
  return some_not_found ? EXIT_NOT_FOUND : EXIT_ANSWERED;
}

int run(const options* opts) {
  search_request request;
  std::vector<asked_address> asked;
  const int status = parse_addresses(opts, &request, &asked);
  if (!opts->by_sysop && asked.empty())
    return status;
  search_results results;
  std::string all_lists;
  if (!search_lists(opts, &request, &results, &all_lists))
    return EXIT_ERROR;
  const int printed = print_answers(opts, &results, asked, all_lists);
  return status == EXIT_ERROR ? EXIT_ERROR : printed;
}

// An allocation that fails ends the run with a message, never an abort.
int run_in_memory(const options* opts) {
  try {
    return run(opts);
  } catch (const std::bad_alloc&) {
    say("out of memory");
    return EXIT_ERROR;
  }
}

int put_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return flush_standard_output(PROGRAM_NAME) ? EXIT_ANSWERED : EXIT_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  report_mapped_file_faults(PROGRAM_NAME);
  options opts;
  switch (parse_args(argc, argv, &opts)) {
    case command::help:
      return put_stdout(USAGE);
    case command::version:
      return put_stdout(std::string(PROGRAM_NAME) + " " + std::string(GWT_VERSION) + "\n");
    case command::usage_error:
      return EXIT_ERROR;
    case command::search:
      return run_in_memory(&opts);
  }
  return EXIT_ERROR;
}
