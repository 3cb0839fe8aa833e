// vesk's lister: the program-wide values, the command line, the listing
// loop, the execute-file reader and the job row.  main (main.cc) sets the
// values from the command line; a test, a fuzz target or a benchmark sets
// them with set_listing.
#ifndef VESK_LISTER_H
#define VESK_LISTER_H

#include <cstddef>
#include <cstdint>

constexpr std::size_t VESK_TEXT_SIZE = 256;  // every name, field and line buffer
constexpr char VESK_NAME[] = "vesk";         // in its messages

// Exit statuses.
constexpr int EXIT_LISTED = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_OLD_JOBS = 2;  // --older-than found a job that old

// The program-wide values, in one place.  Set once by parse_lister_args:
extern char remotename[VESK_TEXT_SIZE];  // the feed's UUCP site name
extern char ourname[VESK_TEXT_SIZE];     // our own UUCP site name
extern int listing_inbound;              // 1: inbound "*.X", 0: outbound "*.XQT"

// The argument vector from the direction word on: vesk_argv[1] is the
// direction word, vesk_argv[0] the program or the last option before it.
extern int vesk_argc;
extern char** vesk_argv;

// The options given before the direction word.
extern bool show_json;             // --json: one JSON object a line, no banner or header
extern bool show_summary;          // --summary: one line for each direction instead of rows
extern bool only_older;            // --older-than HOURS given
extern std::int64_t older_than_s;  // HOURS in whole seconds: shown when the age is more
extern bool run_check;             // --check: a monitoring plugin's status line
extern const char* metrics_path;   // --metrics FILE: the file, else nullptr
// --check's ages, -w and -c: in whole seconds, and as the command line
// gave them (for the status line).
extern std::int64_t warning_age_s;
extern const char* warning_hours;
extern std::int64_t critical_age_s;
extern const char* critical_hours;
// The time the listing began, in Unix seconds: ages are counted to it.
extern std::int64_t listing_now;
// How many rows (or summed jobs) were shown; with --older-than the status
// is 2 when there was one.
extern std::uint64_t rows_shown;
// Whether standard output is a terminal, asked once by main: rows then
// show control characters as '?'.
extern bool rows_to_terminal;

// The job fields of the execute file being read.
extern char job_command[VESK_TEXT_SIZE];  // "C" line: the command
extern char job_input[VESK_TEXT_SIZE];    // "I" line: UUCP name of the input file
extern char job_data[VESK_TEXT_SIZE];     // "F" line: UUCP name of the data file
extern const char* job_name;              // the execute file's name
extern bool job_queued_known;             // whether the host told its time
extern std::int64_t job_queued;           // its modification time, Unix seconds
extern std::uint32_t job_queued_ns;       // and the nanoseconds within that second

// Set when a job file could not be opened for another reason than another
// program holding it; the listing then ends with status 1.  The first such
// file and why, for --check, which says it on its one line.
extern bool some_job_unreadable;
extern char unreadable_job[VESK_TEXT_SIZE];
extern char unreadable_reason[VESK_TEXT_SIZE];

// Sets the values of a listing as the command line would set them: the
// feed's and our own site names (cut to 255 characters) and the direction
// (inbound or outbound), with rows_shown and some_job_unreadable cleared.
// The options keep their values.
void set_listing(const char* remote, const char* our, bool inbound);

// Takes the options that stand before the direction word in argv, sets
// the option values above, and points vesk_argc and vesk_argv at the rest.
// An unknown option, one without its value, a bad number of hours or
// options that do not go together end the program with a message on
// stderr and status 1 (under --check: an UNKNOWN status line on stdout and
// status 3).  "--help" among options brings the help text (status 3 under
// --check); "--version" the usage text, or with an option for scripts or
// monitoring the error.  -w and -c are options only where --check stands
// among the options.
void parse_lister_options(int argc, char** argv);

// Fills remotename, ourname and listing_inbound from MYFEED, MYSITE and the
// arguments; ends the program through the usage text when the command line
// is unusable, or, with an option for scripts or monitoring (--json,
// --summary, --older-than, --check, --metrics), with a message that says
// what is wrong, status 1 (under --check the UNKNOWN line, status 3).
void parse_lister_args();

// Whether an option for scripts or monitoring was given.
bool for_scripts_or_monitoring();

// Prints the usage text and ends the program with status 0 (1 when it
// could not be written).
[[noreturn]] void print_lister_usage();

// The same, with the options after the usage lines: what --help shows.
[[noreturn]] void print_lister_help();

// Reads one execute file of the current directory and prints its job row,
// if it has a command and a file.  A file that cannot be opened is named
// on stderr (and some_job_unreadable set), unless another program holds
// it: that one is skipped without a word.
void read_execute_file(const char* name);

// Prints the row of a job whose file has the UUCP name uucp_name; nothing
// when the name is empty.
void print_job_row(const char* uucp_name, const char* command);

// Hands every execute file of the chosen direction (listing_inbound) to
// read_execute_file, in directory order.
void list_jobs();

// Sums up the chosen direction's jobs and writes its line (--summary).
void summarise_jobs();

// --check and --metrics: sums up both directions, inbound first (or the
// one listing_inbound names, when direction_given), and writes the status
// line or the metrics file.  spool_failure is why the spool directory
// could not be read, or nullptr.  Returns the exit status.
int monitor_spool(bool direction_given, const char* spool_failure);

#endif
