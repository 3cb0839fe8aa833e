// vesk - list the jobs waiting in a UUCP spool directory
//
// usage: vesk [--json] [--older-than HOURS] [--summary] [--check] [-w HOURS] [-c HOURS]
//            [--metrics FILE] [in/out] remotename ourname
//        vesk --help | --version
//
// Lists the outbound execute files (*.XQT) of the current directory, or
// with "in" the inbound ones (*.X): for each job that names a command and
// a file, the DOS name under which the spool keeps the file, its size and
// the command.  The site names default to $MYFEED (remotename) and $MYSITE
// (ourname); the DOS names are made from them by the spool's munger.
// Nothing in the spool is changed.  "vesk --help" prints the usage text and
// "vesk --version" the version.
//
// Options, before the direction word only: --json writes one JSON object
// a line for each row (no banner, no header); --older-than HOURS keeps the
// jobs queued more than HOURS ago (a job's time is its execute file's
// modification time); --summary writes one line for each direction (both
// when no direction word is given): jobs, bytes of their data files, the
// oldest job and its age.  --check writes a monitoring plugin's status
// line (Nagios, Icinga) and ends with its state, 0 OK to 3 UNKNOWN;
// --metrics FILE writes the same figures to FILE for Prometheus'
// node_exporter.  With any of these options a command line that would
// bring the usage text is an error.
//
// Exit status 0; 1 when the spool directory cannot be read, when a job
// file cannot be opened for any reason but another program holding it
// (it is named on stderr and the listing goes on), when the listing
// could not be written to standard output, or for a bad option; with
// --older-than, 2 when at least one job is that old (and nothing failed).
// --check: the state's status.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "host/dos_dir.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "version.h"
#include "vesk/lister.h"

namespace {

constexpr std::size_t STDOUT_BLOCK_SIZE = 512;
// Given to setvbuf, since the C library would pick its own size for a
// buffer it allocates.
char stdout_block[STDOUT_BLOCK_SIZE];

constexpr char INBOUND_HEADER[] =
    "Data File       Size Command                           *.X    (Inbound)\n";
constexpr char OUTBOUND_HEADER[] =
    "Data File       Size Command                           *.XQT (Outbound)\n";
constexpr char HEADER_RULE[] =
    "---------------+----+--------------------------------------------------\n";
constexpr char BANNER[] = "VESK  UUCP spool queue lister: jobs, their DOS file names and sizes\n";

}  // namespace

int main(int argc, char** argv) {
  vesk_argc = argc;
  vesk_argv = argv;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %.*s\n", VESK_NAME, static_cast<int>(GWT_VERSION.size()), GWT_VERSION.data());
    return flush_standard_output(VESK_NAME) ? EXIT_LISTED : EXIT_FAILED;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    print_lister_help();
  // On a terminal every piece shows at once, so a munger warning on stderr
  // stands right before its row; elsewhere output goes in 512-byte blocks.
  rows_to_terminal = stream_is_terminal(stdout);
  if (rows_to_terminal)
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  else
    std::setvbuf(stdout, stdout_block, _IOFBF, sizeof stdout_block);
  parse_lister_options(argc, argv);
  const bool direction_given = vesk_argc > 1;
  parse_lister_args();
  listing_now = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  // JSON lines, summaries, checks and metrics are for scripts and
  // monitoring: only the listing (with --older-than too) has a banner and
  // a header.
  const bool plain_listing = !show_json && !show_summary && !run_check && metrics_path == nullptr;
  if (plain_listing)
    std::fputs(BANNER, stderr);
  const char* failure = dos_dir_read();
  if (run_check || metrics_path != nullptr)
    return monitor_spool(direction_given, failure);
  // A spool that cannot be read must not list as an empty queue.
  if (failure != nullptr) {
    std::fprintf(stderr, "%s: cannot read the spool directory: %s\n", VESK_NAME, failure);
    return EXIT_FAILED;
  }
  if (show_summary) {
    if (!direction_given) {
      listing_inbound = 0;  // outbound first, then inbound
      summarise_jobs();
      listing_inbound = 1;
    }
    summarise_jobs();
  } else {
    if (plain_listing) {
      std::fputs(listing_inbound != 0 ? INBOUND_HEADER : OUTBOUND_HEADER, stdout);
      std::fputs(HEADER_RULE, stdout);
    }
    list_jobs();
  }
  if (!flush_standard_output(VESK_NAME) || some_job_unreadable)
    return EXIT_FAILED;
  return only_older && rows_shown > 0 ? EXIT_OLD_JOBS : EXIT_LISTED;
}
