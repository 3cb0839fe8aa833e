#include "vesk/lister.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/ascii.h"
#include "host/dos_dir.h"
#include "host/dos_file.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "version.h"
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
bool some_job_unreadable = false;
bool show_json = false;
bool show_summary = false;
bool only_older = false;
std::int64_t older_than_s = 0;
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

// The jobs of the direction being summed up (--summary).
direction_summary tally;

void count_in_summary(bool found, std::uint64_t size) {
  ++tally.jobs;
  if (found)
    tally.bytes += size;
  if (job_queued_known) {
    const std::int64_t age = age_at(job_queued, listing_now);
    if (!tally.has_oldest || age > tally.oldest_age) {
      tally.has_oldest = true;
      tally.oldest_age = age;
      tally.oldest_job = job_name;
    }
  }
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
[[noreturn]] void write_usage(bool with_options) {
  std::fputs("Usage:   VESK [in/out] remotename ourname\n", stdout);
  std::fputs("         where remotename and ourname are the uucp names used for spooling\n",
             stdout);
  if (with_options)
    std::fputs(
        "Options, before in/out:\n"
        "         --json              one JSON object a line for each job\n"
        "         --older-than HOURS  only jobs queued more than HOURS ago (status 2 if any)\n"
        "         --summary           jobs, bytes and the oldest job of each direction\n",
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
  std::exit(flush_standard_output(VESK_NAME) ? EXIT_LISTED : EXIT_FAILED);
}

}  // namespace

void print_lister_usage() {
  write_usage(false);
}

void print_lister_help() {
  write_usage(true);
}

namespace {

[[noreturn]] void option_error(const char* what, const char* option) {
  std::fprintf(stderr, "%s: %s: ", VESK_NAME, what);
  put_masked_text(stderr, option);
  std::fputs(" (vesk --help shows the options)\n", stderr);
  std::exit(EXIT_FAILED);
}

constexpr std::string_view OLDER_THAN = "--older-than";

void take_hours(const char* text) {
  if (!parse_hours(text, &older_than_s))
    option_error("--older-than needs a number of hours, not", text);
  only_older = true;
}

}  // namespace

void parse_lister_options(int argc, char** argv) {
  int i = 1;
  for (; i < argc && std::string_view(argv[i]).starts_with("--"); ++i) {
    const std::string_view option = argv[i];
    if (option == "--json") {
      show_json = true;
    } else if (option == "--summary") {
      show_summary = true;
    } else if (option == OLDER_THAN) {
      if (i + 1 >= argc)
        option_error("a number of hours must follow", argv[i]);
      take_hours(argv[++i]);
    } else if (option.starts_with(OLDER_THAN) && option[OLDER_THAN.size()] == '=') {
      take_hours(argv[i] + OLDER_THAN.size() + 1);
    } else if (option == "--help") {
      print_lister_help();
    } else if (option == "--version") {
      print_lister_usage();  // an option only when given alone
    } else {
      option_error("unknown option", argv[i]);
    }
  }
  vesk_argc = argc - i + 1;
  vesk_argv = argv + i - 1;
}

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
      print_lister_usage();
  }
  if (vesk_argc > 2)
    copy_text(remotename, vesk_argv[2]);
  if (vesk_argc > 3)
    copy_text(ourname, vesk_argv[3]);
  if (ourname[0] == '\0' || remotename[0] == '\0')
    print_lister_usage();
}

void read_execute_file(const char* name) {
  dos_text_file file;
  if (!open_dos_text(name, &file)) {
    // A file held by another program is skipped without a word, as the
    // sharing rule has it; any other failure is the operator's to know.
    if (file.failure != nullptr) {
      std::fprintf(stderr, "%s: ", VESK_NAME);
      put_untrusted_text(stderr, name);
      std::fprintf(stderr, ": %s\n", file.failure);
      some_job_unreadable = true;
    }
    return;
  }
  job_name = name;
  // Only the options show a job's time: without them it is not asked for
  // (on POSIX the open learnt it anyway, Windows would ask again).
  job_queued_known =
      (show_json || show_summary || only_older) && dos_text_modified(&file, &job_queued);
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
  if (show_summary) {
    count_in_summary(is_there, size);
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

void summarise_jobs() {
  tally = direction_summary{listing_inbound != 0, 0, 0, false, {}, 0};
  list_jobs();
  put_line(show_json ? summary_json_line(tally) : summary_text_line(tally), rows_to_terminal);
}
