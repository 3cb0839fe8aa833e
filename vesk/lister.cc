// vesk - list the jobs waiting in a UUCP spool directory
//
// usage: vesk [in/out] remotename ourname
//
// Lists the outbound execute files (*.XQT) of the current directory, or
// with "in" the inbound ones (*.X): for each job that names a command and
// a file, the DOS name under which the spool keeps the file, its size and
// the command.  The site names default to $MYFEED (remotename) and $MYSITE
// (ourname); the DOS names are made from them by the spool's munger.
// Nothing in the spool is changed.  "vesk --help" prints the usage text and
// "vesk --version" the version.
//
// Exit status 0; 1 when the spool directory cannot be read, when a job
// file cannot be opened for any reason but another program holding it
// (it is named on stderr and the listing goes on), or when the listing
// could not be written to standard output.
#include "vesk/lister.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/ascii.h"
#include "host/dos_dir.h"
#include "host/dos_file.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "version.h"
#include "vesk/munger.h"

char remotename[VESK_TEXT_SIZE];
char ourname[VESK_TEXT_SIZE];
int listing_inbound = 0;
int vesk_argc = 0;
char** vesk_argv = nullptr;
char job_command[VESK_TEXT_SIZE];
char job_input[VESK_TEXT_SIZE];
char job_data[VESK_TEXT_SIZE];
bool some_job_unreadable = false;

namespace {

constexpr char PROGRAM_NAME[] = "vesk";
constexpr int EXIT_LISTED = 0;
constexpr int EXIT_FAILED = 1;

constexpr std::size_t NAME_COLUMN_WIDTH = 12;
constexpr char NOT_FOUND[] = "Error finding file (either missing or settings are wrong)\n";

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
  const std::size_t blank = value.find(' ', 1);
  return blank == std::string_view::npos ? value : value.substr(0, blank);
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

void print_name_column(const char* name) {
  put_untrusted_text(stdout, name);
  for (std::size_t width = std::strlen(name); width < NAME_COLUMN_WIDTH; ++width)
    std::fputc(' ', stdout);
  std::fputc(' ', stdout);
}

}  // namespace

void print_lister_usage() {
  std::fputs("Usage:   VESK [in/out] remotename ourname\n", stdout);
  std::fputs("         where remotename and ourname are the uucp names used for spooling\n",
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
  std::exit(flush_standard_output(PROGRAM_NAME) ? EXIT_LISTED : EXIT_FAILED);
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
      std::fprintf(stderr, "%s: ", PROGRAM_NAME);
      put_untrusted_text(stderr, name);
      std::fprintf(stderr, ": %s\n", file.failure);
      some_job_unreadable = true;
    }
    return;
  }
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
  char name_copy[VESK_TEXT_SIZE];
  copy_text(name_copy, uucp_name);
  char file_name[VESK_TEXT_SIZE];
  copy_text(file_name, TAMBRE_MUNGER(name_copy, remotename, ourname));
  if (listing_inbound == 0) {
    // The munger's longest result leaves room for the two letters.
    const std::size_t length = std::strlen(file_name);
    if (length + 2 < VESK_TEXT_SIZE)
      std::memcpy(file_name + length, "at", 3);
  }
  print_name_column(file_name);
  dos_find_record found;
  if (!dos_find_first(file_name, &found)) {
    std::fputs(NOT_FOUND, stdout);
    return;
  }
  std::printf("%7llu ", static_cast<unsigned long long>(found.size));
  put_untrusted_text(stdout, command);
  std::fputc('\n', stdout);
}

#ifndef VESK_NO_MAIN
namespace {

constexpr std::size_t STDOUT_BLOCK_SIZE = 512;
// Given to setvbuf, since the C library would pick its own size for a
// buffer it allocates.
char stdout_block[STDOUT_BLOCK_SIZE];

constexpr char INBOUND_PATTERN[] = "*.X";
constexpr char OUTBOUND_PATTERN[] = "*.XQT";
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
    std::printf("%s %.*s\n", PROGRAM_NAME, static_cast<int>(GWT_VERSION.size()),
                GWT_VERSION.data());
    return flush_standard_output(PROGRAM_NAME) ? EXIT_LISTED : EXIT_FAILED;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    print_lister_usage();
  // On a terminal every piece shows at once, so a munger warning on stderr
  // stands right before its row; elsewhere output goes in 512-byte blocks.
  if (stream_is_terminal(stdout))
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  else
    std::setvbuf(stdout, stdout_block, _IOFBF, sizeof stdout_block);
  parse_lister_args();
  std::fputs(BANNER, stderr);
  // A spool that cannot be read must not list as an empty queue.
  if (const char* failure = dos_dir_read()) {
    std::fprintf(stderr, "%s: cannot read the spool directory: %s\n", PROGRAM_NAME, failure);
    return EXIT_FAILED;
  }
  std::fputs(listing_inbound != 0 ? INBOUND_HEADER : OUTBOUND_HEADER, stdout);
  std::fputs(HEADER_RULE, stdout);
  dos_find_record scan;
  const char* pattern = listing_inbound != 0 ? INBOUND_PATTERN : OUTBOUND_PATTERN;
  // The scan uses only the names; read_execute_file checks each file anew.
  for (bool more = dos_find_first(pattern, &scan, dos_find_detail::name_only); more;
       more = dos_find_next(&scan))
    read_execute_file(scan.name);
  if (!flush_standard_output(PROGRAM_NAME))
    return EXIT_FAILED;
  return some_job_unreadable ? EXIT_FAILED : EXIT_LISTED;
}
#endif
