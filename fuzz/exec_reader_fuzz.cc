// Fuzzes the execute-file reader.
//
// The input is written as an execute file into a private directory and
// read with read_execute_file.  Afterwards every job field must be a text
// of at most 255 characters, and the fields must hold what the reference
// reader below finds: DOS text mode drops carriage returns and ends at a
// Ctrl-Z, lines are read in pieces of at most 255 characters up to and
// including the newline, a piece is a C string (a NUL byte ends it), its
// key is the first blank-separated word and its value everything after the
// one character that ended the key.  The last "C", "I" or "F" line with a
// value wins; an "F" value keeps its first name only (the name the spool
// stores the file under).  The fields are filled with stale text before
// each read, so a reader that forgets to empty them is caught as well.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "host/text.h"
#include "vesk/lister.h"

namespace {

constexpr char JOB_FILE[] = "FUZZJOB.X";
constexpr std::size_t PIECE_CHARS = VESK_TEXT_SIZE - 1;

char work_dir[4096];

struct job_fields {
  std::string command;
  std::string input;
  std::string data;
};

// The file's text as DOS text mode hands it out.
std::string dos_text(std::string_view bytes) {
  std::string text;
  for (char c : before_ctrl_z(bytes))
    if (c != '\r')
      text += c;
  return text;
}

std::string_view first_name(std::string_view value) {
  return value.substr(0, value.find(' ', 1));
}

void read_piece(std::string_view line, job_fields* fields) {
  line = line.substr(0, line.find('\0'));
  if (line.empty() || line[0] == '\n')
    return;
  const std::size_t key = line.find_first_not_of(" \n");
  if (key == std::string_view::npos)
    return;
  const std::size_t key_end = line.find_first_of(" \n", key);
  if (key_end == std::string_view::npos)
    return;  // the piece ends with its key: no value
  std::string_view value = line.substr(key_end + 1);
  value = value.substr(0, value.find('\n'));
  if (value.empty())
    return;
  switch (line[key]) {
    case 'C':
      fields->command = value;
      break;
    case 'I':
      fields->input = value;
      break;
    case 'F':
      fields->data = first_name(value);
      break;
    default:
      break;
  }
}

job_fields reference_read(std::string_view bytes) {
  job_fields fields;
  const std::string text = dos_text(bytes);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    std::size_t length = newline == std::string_view::npos ? rest.size() : newline + 1;
    if (length > PIECE_CHARS)
      length = PIECE_CHARS;
    read_piece(rest.substr(0, length), &fields);
    rest.remove_prefix(length);
  }
  return fields;
}

void fill_stale(char* field) {
  std::memset(field, 'S', VESK_TEXT_SIZE - 1);
  field[VESK_TEXT_SIZE - 1] = '\0';
}

bool is_text_of_buffer(const char* field) {
  return std::memchr(field, '\0', VESK_TEXT_SIZE) != nullptr;
}

void remove_work_dir() {
  (void)std::remove(JOB_FILE);
  if (chdir("/") == 0)
    (void)rmdir(work_dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::snprintf(work_dir, sizeof work_dir, "%s/exec_reader_fuzz.XXXXXX",
                tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
  if (mkdtemp(work_dir) == nullptr || chdir(work_dir) != 0)
    fuzz_fail("a private working directory");
  std::atexit(remove_work_dir);
  if (std::freopen("/dev/null", "w", stdout) == nullptr)
    fuzz_fail("stdout to /dev/null");
  fuzz_silence_stderr();  // the munger's no-match warning
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* job = std::fopen(JOB_FILE, "wb");
  fuzz_check(job != nullptr, "the execute file can be written");
  const bool written = std::fwrite(data, 1, size, job) == size;
  fuzz_check(std::fclose(job) == 0 && written, "the execute file is written whole");

  set_listing("feedsite", "oursite", (size & 1U) != 0);
  fill_stale(job_command);
  fill_stale(job_input);
  fill_stale(job_data);
  read_execute_file(JOB_FILE);

  fuzz_check(is_text_of_buffer(job_command), "job_command is at most 255 characters");
  fuzz_check(is_text_of_buffer(job_input), "job_input is at most 255 characters");
  fuzz_check(is_text_of_buffer(job_data), "job_data is at most 255 characters");

  const job_fields expected =
      reference_read(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_check(job_command == expected.command, "job_command is the last C line's value");
  fuzz_check(job_input == expected.input, "job_input is the last I line's value");
  fuzz_check(job_data == expected.data, "job_data is the last F line's first name");
  return 0;
}
