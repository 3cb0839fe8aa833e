#include "vesk/lister.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "host/ascii.h"
#include "host/dos_dir.h"
#include "host/dos_file.h"
#include "host/file_identity.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "monitor/plugin_output.h"
#include "monitor/textfile.h"
#include "vesk/health.h"
#include "vesk/munger.h"
#include "vesk/report.h"

char remotename[VESK_TEXT_SIZE];
char ourname[VESK_TEXT_SIZE];
int listing_inbound = 0;
int vesk_argc = 0;
char** vesk_argv = nullptr;
char job_command[VESK_TEXT_SIZE];
char job_input[VESK_TEXT_SIZE];
char job_data[VESK_TEXT_SIZE];
const char* job_name = "";
bool job_queued_known = false;
std::int64_t job_queued = 0;
std::uint32_t job_queued_ns = 0;
bool some_job_unreadable = false;
char unreadable_job[VESK_TEXT_SIZE];
char unreadable_reason[VESK_TEXT_SIZE];
bool show_json = false;
bool show_summary = false;
bool only_older = false;
std::int64_t older_than_s = 0;
bool run_check = false;
const char* metrics_path = nullptr;
constexpr std::int64_t SECONDS_PER_HOUR = 3600;
std::int64_t warning_age_s = 12 * SECONDS_PER_HOUR;
const char* warning_hours = "12";
std::int64_t critical_age_s = 24 * SECONDS_PER_HOUR;
const char* critical_hours = "24";
std::int64_t listing_now = 0;
std::uint64_t rows_shown = 0;
bool rows_to_terminal = false;

namespace {

constexpr std::size_t NAME_COLUMN_WIDTH = 12;
constexpr std::size_t SIZE_COLUMN_WIDTH = 7;
constexpr std::string_view NOT_FOUND = "Error finding file (either missing or settings are wrong)";

// Copies text into a VESK_TEXT_SIZE buffer; a longer text is cut to 255
// characters.
void copy_text(char* buffer, std::string_view text) {
  const std::size_t length = text.size() < VESK_TEXT_SIZE ? text.size() : VESK_TEXT_SIZE - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// One line of an execute file: its key's first character and its value.
struct job_line {
  char key;
  std::string_view value;  // empty: the line has no value
};

// The key is the first word (only blanks separate words; a tab is part of
// the word), the value everything after the one character that ended it,
// up to the newline.  False for a line without a key.
bool split_job_line(const char* line, job_line* out) {
  const char* p = line;
  while (*p == ' ' || *p == '\n')
    ++p;
  if (*p == '\0')
    return false;
  out->key = *p;
  while (*p != '\0' && *p != ' ' && *p != '\n')
    ++p;
  out->value = {};
  if (*p == '\0')
    return true;  // the piece ended with the key
  const char* value = p + 1;
  const char* end = value;
  while (*end != '\0' && *end != '\n')
    ++end;
  out->value = std::string_view(value, static_cast<std::size_t>(end - value));
  return true;
}

// An "F" line names the data file and, after a blank, the name under which
// the command is to see it ("F D.feedsitN0004 part1", as UUCP writes it).
// The spool keeps the file under the first name only.
std::string_view data_file_name(std::string_view value) {
  std::size_t end = 1;
  while (end < value.size() && value[end] != ' ')
    ++end;
  return value.substr(0, end);
}

char* field_for_key(char key) {
  switch (key) {
    case 'C':
      return job_command;
    case 'I':
      return job_input;
    case 'F':
      return job_data;
    default:
      return nullptr;
  }
}

// The jobs of the direction being summed up (--summary, --check,
// --metrics).
direction_summary tally;

bool summing_up() {
  return show_summary || run_check || metrics_path != nullptr;
}

// A line of text for a terminal or elsewhere: on a terminal its control
// characters are shown as '?' (a JSON line has none left, all escaped).
// The line end is written apart.
void put_line(std::string_view text, bool to_terminal) {
  if (to_terminal)
    put_masked_text(stdout, text);
  else
    std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// A row being built: a name, the padding, a size and a command of at most
// 255 characters each fit.
struct row_text {
  char text[2 * VESK_TEXT_SIZE + 64];
  std::size_t length = 0;
  void add(std::string_view part) {
    part.copy(text + length, part.size());
    length += part.size();
  }
  void pad_to(std::size_t column) {
    while (length < column)
      text[length++] = ' ';
  }
};

// The row of the plain listing: the name in its 12 columns and a blank,
// then the size right-aligned in 7 columns, a blank and the command, or
// the message for a missing file.  Built whole and written at once.
void put_listing_row(const char* file_name, bool found, std::uint64_t size, const char* command) {
  row_text row;
  row.add(file_name);
  row.pad_to(NAME_COLUMN_WIDTH);
  row.add(" ");
  if (found) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, size);
    (void)error;  // 24 places hold any 64-bit number
    const auto width = static_cast<std::size_t>(end - digits);
    row.pad_to(row.length + (width < SIZE_COLUMN_WIDTH ? SIZE_COLUMN_WIDTH - width : 0));
    row.add(std::string_view(digits, width));
    row.add(" ");
    row.add(command);
  } else {
    row.add(NOT_FOUND);
  }
  if (rows_to_terminal) {
    put_line(std::string_view(row.text, row.length), true);
  } else {
    row.add("\n");
    std::fwrite(row.text, 1, row.length, stdout);
  }
}

}  // namespace

namespace {

// The usage text, the one that scripts and operators have always seen;
// with the options block (what --help asks for) after its two lines.
[[noreturn]] void write_usage(bool with_options, int status) {
  std::fputs("Usage:   VESK [in/out] remotename ourname\n", stdout);
  std::fputs("         where remotename and ourname are the uucp names used for spooling\n",
             stdout);
  if (with_options)
    std::fputs(
        "Options, before in/out:\n"
        "         --json              one JSON object a line for each job\n"
        "         --older-than HOURS  only jobs queued more than HOURS ago (status 2 if any)\n"
        "         --summary           jobs, bytes and the oldest job of each direction\n"
        "         --check             a monitoring plugin's status line (status 0 to 3)\n"
        "           -w HOURS          WARNING when a job is older (default 12)\n"
        "           -c HOURS          CRITICAL when a job is older (default 24)\n"
        "         --metrics FILE      the figures in Prometheus text format, into FILE\n",
        stdout);
  const bool have_site = std::getenv("MYSITE") != nullptr;
  const bool have_feed = std::getenv("MYFEED") != nullptr;
  if (!(have_site && have_feed)) {
    std::fputs("\nYou may also set the following in your environment settings..\n", stdout);
    if (!have_site)
      std::fputs("SET MYSITE=mysite  (subsitute YOUR site's UUCP name from your gateway configs\n",
                 stdout);
    if (!have_feed)
      std::fputs(
          "SET MYFEED=hostname  (subsitute your FEED'S UUCP name from your gateway configs\n",
          stdout);
  }
  std::exit(flush_standard_output(VESK_NAME) ? status : EXIT_FAILED);
}

}  // namespace

void print_lister_usage() {
  write_usage(false, EXIT_LISTED);
}

void print_lister_help() {
  // A monitoring plugin asked for its help has checked nothing: UNKNOWN.
  write_usage(true, run_check ? static_cast<int>(plugin_state::unknown) : EXIT_LISTED);
}

bool for_scripts_or_monitoring() {
  return show_json || show_summary || only_older || run_check || metrics_path != nullptr;
}

namespace {

// A command line vesk cannot take: the message on stderr and status 1, or
// under --check the UNKNOWN status line on stdout and status 3.
[[noreturn]] void option_error(const char* what, const char* option) {
  constexpr char HINT[] = " (vesk --help shows the options)";
  if (run_check) {
    const std::string text = std::string(what) + ": " + option + HINT;
    std::exit(put_plugin_status(VESK_NAME,
                                plugin_status_line("VESK", plugin_state::unknown, text, {}),
                                plugin_state::unknown));
  }
  std::fprintf(stderr, "%s: %s: ", VESK_NAME, what);
  put_masked_text(stderr, option);
  std::fprintf(stderr, "%s\n", HINT);
  std::exit(EXIT_FAILED);
}

// The options that take a value, given as "--name VALUE" or "--name=VALUE"
// (-w and -c as "-w VALUE" only), with the message for a missing value.
struct value_option {
  std::string_view name;
  const char* missing;
};
constexpr value_option OLDER_THAN = {"--older-than", "a number of hours must follow"};
constexpr value_option WARNING_AGE[] = {{"-w", "a number of hours must follow"},
                                        {"--warning", "a number of hours must follow"}};
constexpr value_option CRITICAL_AGE[] = {{"-c", "a number of hours must follow"},
                                         {"--critical", "a number of hours must follow"}};
constexpr value_option METRICS = {"--metrics", "a file name must follow"};

// The value when argv[*i] is the option (*i then moves past it), nullptr
// when it is another argument.
const char* value_of(const value_option& option, int argc, char** argv, int* i) {
  const std::string_view arg = argv[*i];
  if (arg == option.name) {
    if (*i + 1 >= argc)
      option_error(option.missing, argv[*i]);
    return argv[++*i];
  }
  if (option.name.starts_with("--") && arg.size() > option.name.size() &&
      arg.starts_with(option.name) && arg[option.name.size()] == '=')
    return argv[*i] + option.name.size() + 1;
  return nullptr;
}

const char* value_of(std::span<const value_option> options, int argc, char** argv, int* i) {
  for (const value_option& option : options)
    if (const char* value = value_of(option, argc, argv, i))
      return value;
  return nullptr;
}

bool takes_a_value(std::string_view arg) {
  return arg == OLDER_THAN.name || arg == METRICS.name || arg == "-w" || arg == "--warning" ||
         arg == "-c" || arg == "--critical";
}

// What stands among the options, looked at before any is taken: with
// --check every message is a status line, -w and -c are options, and
// --help is UNKNOWN; with any option for scripts or monitoring, --version
// is no longer the old way to the usage text.
struct option_scan {
  bool check = false;
  bool scripts_or_monitoring = false;
};

option_scan scan_options(int argc, char** argv) {
  option_scan scan;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--check")
      scan.check = true;
    const std::string_view name = arg.substr(0, arg.find('='));
    if (name == "--json" || name == "--summary" || name == "--check" || name == OLDER_THAN.name ||
        name == METRICS.name)
      scan.scripts_or_monitoring = true;
    if (takes_a_value(arg))
      ++i;
    else if (!arg.starts_with("--"))
      break;
  }
  return scan;
}

// option is the argument as given ("-w", "--warning=x"): its name stands
// in the message.
void take_hours(std::string_view option, const char* text, std::int64_t* seconds) {
  if (!parse_hours(text, seconds)) {
    const std::string what =
        std::string(option.substr(0, option.find('='))) + " needs a number of hours, not";
    option_error(what.c_str(), text);
  }
}

}  // namespace

void parse_lister_options(int argc, char** argv) {
  const option_scan scan = scan_options(argc, argv);
  run_check = scan.check;
  const char* report_option = nullptr;  // the first of --json, --summary, --older-than
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool age_limit = option == "-w" || option == "-c";
    if (!option.starts_with("--") && !(run_check && age_limit))
      break;
    if (option == "--json" || option == "--summary") {
      (option == "--json" ? show_json : show_summary) = true;
      if (report_option == nullptr)
        report_option = argv[i];
    } else if (option == "--check") {
      // Taken already, by the scan.
    } else if (const char* hours = value_of(OLDER_THAN, argc, argv, &i)) {
      take_hours(option, hours, &older_than_s);
      only_older = true;
      if (report_option == nullptr)
        report_option = "--older-than";
    } else if (const char* warning = value_of(WARNING_AGE, argc, argv, &i)) {
      if (!run_check)
        option_error("an option of --check only", option.data());
      take_hours(option, warning, &warning_age_s);
      warning_hours = warning;
    } else if (const char* critical = value_of(CRITICAL_AGE, argc, argv, &i)) {
      if (!run_check)
        option_error("an option of --check only", option.data());
      take_hours(option, critical, &critical_age_s);
      critical_hours = critical;
    } else if (const char* file = value_of(METRICS, argc, argv, &i)) {
      if (file[0] == '\0')
        option_error("--metrics needs a file name, not", "an empty name");
      metrics_path = file;
    } else if (option == "--help") {
      print_lister_help();
    } else if (option == "--version") {
      if (scan.scripts_or_monitoring)
        option_error("an option only when given alone", argv[i]);
      print_lister_usage();  // as it always was
    } else {
      option_error("unknown option", argv[i]);
    }
  }
  if (run_check && metrics_path != nullptr)
    option_error("--check does not go with", "--metrics");
  if (run_check && report_option != nullptr)
    option_error("--check does not go with", report_option);
  if (metrics_path != nullptr && report_option != nullptr)
    option_error("--metrics does not go with", report_option);
  vesk_argc = argc - i + 1;
  vesk_argv = argv + i - 1;
}

namespace {

// A command line that brings the usage text.  Scripts and monitoring are
// told what is wrong instead: an empty queue and a misconfigured check
// must not look alike.
[[noreturn]] void unusable_command_line(const char* what, const char* detail) {
  if (for_scripts_or_monitoring())
    option_error(what, detail);
  print_lister_usage();
}

// Why a site name is empty: the argument that gave it, or its variable.
[[noreturn]] void missing_site_name(const char* what, bool from_argument, const char* argument,
                                    const char* variable) {
  std::string why;
  if (from_argument)
    why = std::string(argument) + " is empty";
  else
    why = std::string(variable) + (std::getenv(variable) != nullptr ? " is empty" : " is not set");
  unusable_command_line(what, why.c_str());
}

}  // namespace

void parse_lister_args() {
  remotename[0] = '\0';
  ourname[0] = '\0';
  if (const char* site = std::getenv("MYSITE"))
    copy_text(ourname, site);
  if (const char* feed = std::getenv("MYFEED"))
    copy_text(remotename, feed);
  listing_inbound = 0;
  if (vesk_argc > 1) {
    if (equal_ignoring_case(vesk_argv[1], "in"))
      listing_inbound = 1;
    else if (!equal_ignoring_case(vesk_argv[1], "out"))
      unusable_command_line("in or out expected, not", vesk_argv[1]);
  }
  if (vesk_argc > 2)
    copy_text(remotename, vesk_argv[2]);
  if (vesk_argc > 3)
    copy_text(ourname, vesk_argv[3]);
  if (ourname[0] == '\0')
    missing_site_name("no UUCP site name of our own", vesk_argc > 3, "ourname", "MYSITE");
  if (remotename[0] == '\0')
    missing_site_name("no UUCP site name of the feed", vesk_argc > 2, "remotename", "MYFEED");
}

void read_execute_file(const char* name) {
  dos_text_file file;
  if (!open_dos_text(name, &file)) {
    // A file held by another program is skipped without a word, as the
    // sharing rule has it; any other failure is the operator's to know.
    if (file.failure != nullptr) {
      if (!some_job_unreadable) {
        copy_text(unreadable_job, name);
        copy_text(unreadable_reason, file.failure);
      }
      some_job_unreadable = true;
      // --check says it on its one line.
      if (!run_check) {
        std::fprintf(stderr, "%s: ", VESK_NAME);
        put_untrusted_text(stderr, name);
        std::fprintf(stderr, ": %s\n", file.failure);
      }
    }
    return;
  }
  job_name = name;
  // Only the options show a job's time: without them it is not asked for
  // (on POSIX the open learnt it anyway, Windows would ask again).
  job_queued_known =
      for_scripts_or_monitoring() && dos_text_modified(&file, &job_queued, &job_queued_ns);
  // A job not old enough shows no row, whatever it holds.
  if (only_older && (!job_queued_known || age_at(job_queued, listing_now) <= older_than_s))
    return;
  job_command[0] = job_input[0] = job_data[0] = '\0';
  char line[VESK_TEXT_SIZE];
  // A read error ends the reading like the end of the file: the job is
  // listed from the lines read so far.
  while (read_dos_line(&file, line, sizeof line) > 0) {
    job_line parsed;
    if (line[0] == '\0' || line[0] == '\n' || !split_job_line(line, &parsed))
      continue;
    char* field = field_for_key(parsed.key);
    if (field == nullptr || parsed.value.empty())
      continue;
    copy_text(field, field == job_data ? data_file_name(parsed.value) : parsed.value);
  }
  close_dos_text(&file);
  if (job_command[0] == '\0')
    return;
  print_job_row(job_input[0] != '\0' ? job_input : job_data, job_command);
}

void print_job_row(const char* uucp_name, const char* command) {
  if (uucp_name[0] == '\0')
    return;
  // The munger does not change the name it is given, and its result stays
  // in its area until the next munge: an inbound row looks the file up by
  // that text itself, an outbound one by a copy with "at" appended.
  const char* file_name = TAMBRE_MUNGER(uucp_name, remotename, ourname);
  char with_at[VESK_TEXT_SIZE];
  if (listing_inbound == 0) {
    copy_text(with_at, file_name);
    // The munger's longest result leaves room for the two letters.
    const std::size_t length = std::strlen(with_at);
    if (length + 2 < VESK_TEXT_SIZE)
      std::memcpy(with_at + length, "at", 3);
    file_name = with_at;
  }
  dos_find_record found;
  const bool is_there = dos_find_first(file_name, &found);
  const std::uint64_t size = is_there ? found.size : 0;
  ++rows_shown;
  if (summing_up()) {
    count_summary_job(&tally, job_name, is_there, size,
                      {job_queued_known, job_queued, job_queued_ns}, listing_now);
  } else if (show_json) {
    const job_report job{listing_inbound != 0,
                         job_name,
                         file_name,
                         is_there,
                         size,
                         command,
                         job_queued_known,
                         job_queued,
                         age_at(job_queued, listing_now)};
    put_line(job_json_line(job), rows_to_terminal);
  } else {
    put_listing_row(file_name, is_there, size, command);
  }
}

void set_listing(const char* remote, const char* our, bool inbound) {
  copy_text(remotename, remote);
  copy_text(ourname, our);
  listing_inbound = inbound ? 1 : 0;
  rows_shown = 0;
  some_job_unreadable = false;
  unreadable_job[0] = unreadable_reason[0] = '\0';
}

namespace {

constexpr char INBOUND_PATTERN[] = "*.X";
constexpr char OUTBOUND_PATTERN[] = "*.XQT";

}  // namespace

void list_jobs() {
  dos_find_record scan;
  const char* pattern = listing_inbound != 0 ? INBOUND_PATTERN : OUTBOUND_PATTERN;
  // The scan uses only the names; read_execute_file checks each file anew.
  for (bool more = dos_find_first(pattern, &scan, dos_find_detail::name_only); more;
       more = dos_find_next(&scan))
    read_execute_file(scan.name);
}

namespace {

// Sums up the chosen direction's jobs.
direction_summary sum_up_jobs() {
  tally = direction_summary{};
  tally.inbound = listing_inbound != 0;
  list_jobs();
  return tally;
}

}  // namespace

void summarise_jobs() {
  const direction_summary summary = sum_up_jobs();
  put_line(show_json ? summary_json_line(summary) : summary_text_line(summary), rows_to_terminal);
}

int monitor_spool(bool direction_given, const char* spool_failure) {
  direction_summary directions[2];
  std::size_t count = 0;
  if (spool_failure == nullptr) {
    if (direction_given) {
      directions[count++] = sum_up_jobs();
    } else {
      for (const int inbound : {1, 0}) {
        listing_inbound = inbound;
        directions[count++] = sum_up_jobs();
      }
    }
  }
  const std::span<const direction_summary> figures(directions, count);
  if (run_check) {
    // The figures of a spool read in part would look like the whole.
    std::string why;
    if (spool_failure != nullptr)
      why = std::string("cannot read the spool directory: ") + spool_failure;
    else if (some_job_unreadable)
      why = std::string("cannot read the job file ") + unreadable_job + ": " + unreadable_reason;
    if (!why.empty())
      return put_plugin_status(VESK_NAME,
                               plugin_status_line("VESK", plugin_state::unknown, why, {}),
                               plugin_state::unknown);
    const age_limits limits = {warning_age_s, warning_hours, critical_age_s, critical_hours};
    return put_plugin_status(VESK_NAME, spool_check_line(figures, limits),
                             spool_state(figures, limits));
  }
  // --metrics: the old file stays when the figures would not be whole.
  if (spool_failure != nullptr) {
    std::fprintf(stderr, "%s: cannot read the spool directory: %s\n", VESK_NAME, spool_failure);
    return EXIT_FAILED;
  }
  std::string error;
  std::string previous;
  if (some_job_unreadable)
    error = std::string(metrics_path) + " not written: a job file could not be read";
  else if (read_replaceable_metrics(metrics_path, is_spool_metrics_text, VESK_NAME, &previous,
                                    &error) &&
           write_metrics_file(metrics_path, spool_metrics_text(figures), &error))
    return EXIT_LISTED;
  std::fprintf(stderr, "%s: ", VESK_NAME);
  put_masked_text(stderr, error);
  std::fputc('\n', stderr);
  return EXIT_FAILED;
}
