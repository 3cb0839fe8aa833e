// nodeinfo - who a FidoNet node is and how mail reaches it: its nodelist
// entry, its internet addresses, its route, its points.
//
// usage: nodeinfo [-l [DOMAIN=]LIST]... [--json] [--no-crc] ADDRESS...
//        nodeinfo [-l [DOMAIN=]LIST]... [--json] [--no-crc] --sysop TEXT
//        nodeinfo --binkd [-l [DOMAIN=]LIST]... [--no-crc] [ADDRESS...]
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
// Each list is of a network (an FTN domain) when -l names one
// (fsxnet=FSXNET.TXT) or its first line does (";A FidoNet Nodelist ...");
// an address with @domain is answered only by the lists of its network and
// those whose network is not known.  --binkd writes binkd's node lines of
// the entries asked, or of every entry of the lists.
//
// Exit status: 0 everything asked was answered (--binkd: a line was
// written), 2 an address, a pattern or a search found nothing (--binkd: no
// line was written), 1 an error (a bad address, an address of a network
// no list is of, a list missing or unreadable, a CRC that fails).
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/file_identity.h"
#include "host/mapped_file.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "nodeinfo/binkd_lines.h"
#include "nodeinfo/list_feed.h"
#include "nodeinfo/list_search.h"
#include "nodeinfo/network.h"
#include "nodeinfo/node_address.h"
#include "nodeinfo/record_output.h"
#include "nodelist/load.h"
#include "nodelist/refusal.h"
#include "version.h"

namespace {

constexpr char USAGE[] =
    "usage: nodeinfo [-l [DOMAIN=]LIST]... [--json] [--no-crc] ADDRESS...\n"
    "       nodeinfo [-l [DOMAIN=]LIST]... [--json] [--no-crc] --sysop TEXT\n"
    "       nodeinfo --binkd [-l [DOMAIN=]LIST]... [--no-crc] [ADDRESS...]\n"
    "       nodeinfo --help | --version\n"
    "\n"
    "Show the nodelist entries of FidoNet addresses: status, system, sysop,\n"
    "phone, speed, flags, internet addresses (binkp, ifcico, ftp, telnet,\n"
    "vmodem), e-mail, gateways and route (region, host, hub, or the boss of a\n"
    "point); or binkd's node lines for them.\n"
    "ADDRESS is zone:net/node[.point][@domain]; '*' stands for any net, node\n"
    "or point; with a domain, only the lists of that network answer it.  A\n"
    "LIST is a nodelist or pointlist, an archive that holds one, or a base\n"
    "name such as NODELIST that names no file: then its newest edition\n"
    "(BASE.nnn or BASE.Znn, by the date in its first line).  Lists are\n"
    "searched in the order given; without -l, LIST is NODELIST.\n"
    "\n"
    "  -l LIST       search LIST (may be given more than once); DOMAIN=LIST\n"
    "                names its network, else its first line may\n"
    "  --binkd       binkd's node lines of the entries asked, or of every\n"
    "                entry of the lists\n"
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

// A list of the command line, with its network when -l names one.
struct named_list {
  std::string name;    // the file or base name
  std::string domain;  // in lower case; "" when -l names none
};

struct options {
  std::vector<named_list> lists;  // -l [DOMAIN=]LIST, in order
  bool binkd = false;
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

// Takes the argument of -l: [DOMAIN=]LIST.
bool take_list(std::string_view arg, options* opts) {
  named_list list;
  std::string_view name;
  switch (read_list_argument(arg, &list.domain, &name)) {
    case list_naming::bad_domain:
      usage_error(std::string(arg) + ": \"" + std::string(arg.substr(0, arg.find('='))) +
                  "\" is no network's domain (1 to 32 letters, digits, - and _); a file whose "
                  "name holds '=' is named with a path (./NAME)");
      return false;
    case list_naming::with_domain:
      if (name.empty()) {
        usage_error(std::string(arg) + ": the list's name is empty");
        return false;
      }
      break;
    case list_naming::plain:
      if (name.empty()) {
        usage_error("option -l needs a list, not an empty name");
        return false;
      }
      break;
  }
  list.name = std::string(name);
  opts->lists.push_back(std::move(list));
  return true;
}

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
    } else if (arg == "--binkd") {
      opts->binkd = true;
    } else if (arg == "-l" || arg == "--sysop") {
      if (i + 1 == argc) {
        usage_error(arg == "-l" ? "option -l needs a list" : "option --sysop needs a text");
        return command::usage_error;
      }
      if (arg == "-l") {
        if (!take_list(argv[++i], opts))
          return command::usage_error;
      } else {
        if (opts->by_sysop) {
          usage_error("--sysop may be given only once");
          return command::usage_error;
        }
        opts->by_sysop = true;
        opts->sysop = argv[++i];
      }
    } else if (arg.starts_with("-l")) {
      if (!take_list(arg.substr(2), opts))
        return command::usage_error;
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
  if (opts->binkd && (opts->json || opts->by_sysop)) {
    usage_error(opts->json ? "--binkd takes no --json" : "--binkd takes no --sysop");
    return command::usage_error;
  }
  if (!opts->by_sysop && !opts->binkd && opts->addresses.empty()) {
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
  std::string shown;      // as the answers show it, with the domain asked
  std::string lists;      // the lists searched for it, as the answers name them
  bool has_list = false;  // a list of its network, or of none known, was searched
};

bool ascii_json = false;  // --json onto a terminal: every character escaped

void put_output_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// Writes the records as blocks (a blank line between two) or JSON lines.
void put_records(const std::vector<node_record>& records, bool as_json, bool* first_block) {
  for (const node_record& r : records) {
    if (as_json) {
      put_output_line(record_json(&r, ascii_json));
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
    a.shown = address_with_domain(query_text(&a.query), a.query.domain);
    request->queries.push_back(a.query);
    asked->push_back(std::move(a));
  }
  return status;
}

// Searches every list for everything asked, each list read once; *all_lists
// names the lists searched, for the answers that found nothing.  False,
// the message said, when a list cannot be had, fails its CRC or is no
// list to read: nothing is answered unless every list could be read.
bool search_lists(const options* opts, search_request* request, std::vector<asked_address>* asked,
                  search_results* results, std::string* all_lists) {
  std::vector<named_list> lists = opts->lists;
  if (lists.empty())
    lists.push_back(named_list{DEFAULT_BASE, ""});
  std::vector<std::string> searched;  // the files of the lists, each once
  std::string error;
  for (std::size_t l = 0; l < lists.size(); ++l) {
    const std::string& name = lists[l].name;
    request->keep_addresses = l + 1 != lists.size();
    list_feed feed;
    std::vector<std::string> notes;
    const bool opened =
        open_list_feed(name.c_str(), opts->no_crc, PROGRAM_NAME, &feed, &notes, &error);
    for (const std::string& note : notes)
      say(note);
    if (!opened) {
      say(error);
      return false;
    }
    if (named_before(feed.name, searched)) {
      say(name + ": named more than once; searched once");
      continue;
    }
    // The network named with -l, else by the list's first line.
    const std::string domain = !lists[l].domain.empty()
                                   ? lists[l].domain
                                   : network_of_first_line(list_feed_first_line(&feed));
    request->list_domain = domain;
    nodelist_reader reader;
    reader.more = next_list_block;
    reader.pieces_stay = list_blocks_stay(&feed);
    reader.source = &feed;
    start_nodelist_reader(&reader, feed.name, &feed.loaded.text);
    const bool has_entries = search_entries(feed.name, &reader, request, results);
    request->list_domain = {};  // its text ends with this turn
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
    for (asked_address& a : *asked)
      if (same_network(domain, a.query.domain)) {
        a.lists += (a.has_list ? ", " : "") + feed.name;
        a.has_list = true;
      }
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
        put_output_line(no_sysop_json(opts->sysop, ascii_json));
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
    if (!asked[i].has_list)
      continue;  // said already: no list of its network
    const std::vector<node_record>& answers = results->answers[i];
    put_records(answers, opts->json, &first_block);
    if (!answers.empty())
      continue;
    some_not_found = true;
    if (opts->json) {
      put_output_line(
          unlisted_json(query_text(&asked[i].query), asked[i].query.domain, ascii_json));
    } else {
      if (!first_block)
        std::fputc('\n', stdout);
      first_block = false;
      put_unlisted_text(stdout, asked[i].shown, asked[i].lists);
    }
  }
  if (!flush_standard_output(PROGRAM_NAME))
    return EXIT_ERROR;
  return some_not_found ? EXIT_NOT_FOUND : EXIT_ANSWERED;
}

// --- binkd's node lines ----------------------------------------------------------

// binkd's node lines, each node once, and how many entries were left out.
struct binkd_output {
  std::vector<std::string> lines;
  std::unordered_set<std::string> nodes;  // "2:5020/1@fidonet" of the entries taken
  unsigned long down_or_hold = 0;
  unsigned long no_host = 0;
};

void take_binkd_line(binkd_output* out, const node_record* r) {
  if (!out->nodes.insert(address_with_domain(r->address, r->domain)).second)
    return;  // given by an address asked before
  std::string line;
  std::size_t hosts_left_out = 0;
  switch (binkd_node_line(r, &line, &hosts_left_out)) {
    case binkd_line::written:
      out->lines.push_back(std::move(line));
      if (hosts_left_out != 0)
        say(address_with_domain(r->address, r->domain) + ": " + std::to_string(hosts_left_out) +
            " of its binkp hosts left out, the last ones: binkd reads a line of at most " +
            std::to_string(BINKD_LINE_SIZE) + " characters");
      break;
    case binkd_line::down_or_hold:
      ++out->down_or_hold;
      break;
    case binkd_line::no_host:
      ++out->no_host;
      break;
  }
}

// For every entry of the lists, taken as the search reads it.
void take_binkd_entry(void* out, node_record* r) {
  take_binkd_line(static_cast<binkd_output*>(out), r);
}

std::string entries(unsigned long n) {
  return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

// Writes the node lines of the answers (or of every entry, taken as the
// lists were read), an address that no list has named on standard error,
// and there too how many entries were left out.  EXIT_NOT_FOUND when no
// line was written, EXIT_ERROR when standard output could not be written.
int print_binkd_lines(const search_results* results, const std::vector<asked_address>& asked,
                      binkd_output* out) {
  for (std::size_t i = 0; i < asked.size(); ++i) {
    for (const node_record& r : results->answers[i])
      take_binkd_line(out, &r);
    if (asked[i].has_list && results->answers[i].empty())
      say(asked[i].shown + ": not listed in " + asked[i].lists);
  }
  for (const std::string& line : out->lines)
    put_output_line(line);
  const unsigned long left_out = out->down_or_hold + out->no_host;
  if (left_out != 0) {
    std::string note = entries(left_out) + " left out: ";
    if (out->down_or_hold != 0)
      note += std::to_string(out->down_or_hold) + " Down or Hold";
    if (out->down_or_hold != 0 && out->no_host != 0)
      note += ", ";
    if (out->no_host != 0)
      note += std::to_string(out->no_host) + " with no binkp host";
    say(note);
  }
  if (!flush_standard_output(PROGRAM_NAME))
    return EXIT_ERROR;
  return out->lines.empty() ? EXIT_NOT_FOUND : EXIT_ANSWERED;
}

int run(const options* opts) {
  search_request request;
  std::vector<asked_address> asked;
  int status = parse_addresses(opts, &request, &asked);
  const bool every_entry = opts->binkd && opts->addresses.empty();
  if (!opts->by_sysop && !every_entry && asked.empty())
    return status;
  binkd_output binkd;
  if (every_entry) {
    request.every_entry = true;
    request.take_entry = take_binkd_entry;
    request.take_context = &binkd;
  }
  search_results results;
  std::string all_lists;
  if (!search_lists(opts, &request, &asked, &results, &all_lists))
    return EXIT_ERROR;
  // An address of a network that no list is of has no answer at all.
  for (const asked_address& a : asked)
    if (!a.has_list) {
      say(a.shown + ": no list of the network " + a.query.domain);
      status = EXIT_ERROR;
    }
  const int printed = opts->binkd ? print_binkd_lines(&results, asked, &binkd)
                                  : print_answers(opts, &results, asked, all_lists);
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
