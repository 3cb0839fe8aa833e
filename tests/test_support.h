// Helpers shared by the tests: temporary directories, fixture files, and
// runs of a built tool, under a pseudo-terminal or without any terminal.
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds.
struct temp_dir {
  std::string path;
  temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  ~temp_dir();
  std::string file(std::string_view name) const { return path + "/" + std::string(name); }
};

// A fresh temporary directory that is the current directory while this
// lives; the previous current directory is restored afterwards.
struct temp_cwd {
  temp_dir dir;
  std::string previous;
  temp_cwd();
  temp_cwd(const temp_cwd&) = delete;
  temp_cwd& operator=(const temp_cwd&) = delete;
  ~temp_cwd();
};

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);

// Sets a file's modification time to a Unix time and the nanoseconds
// within that second, as finely as the file system keeps them (std::
// filesystem on Windows sets whole seconds only); throws when it cannot.
void set_modification_time(const std::string& path, std::int64_t unix_seconds,
                           std::uint32_t nanoseconds);

// The lines of a tool's output without their line ends: LF, or CR LF
// where standard output is a Windows text stream (the lines are the same).
std::vector<std::string> text_lines(const std::string& text);

// 16-bit words, little-endian, as the nodelist index stores them.
std::string le_words(const std::vector<unsigned>& words);

struct run_options {
  std::string cwd;               // where the tool runs; empty: unchanged
  std::vector<std::string> env;  // the whole environment, NAME=value
  bool terminal = false;         // a pseudo-terminal as controlling terminal
  // In a terminal run standard output and error are the terminal unless
  // these name a file to redirect them to.  Without a terminal a
  // stdout_path (/dev/full, say) takes the place of the captured output.
  std::string stdout_path;
  std::string stderr_path;
  bool closed_stdin = false;      // the tool starts with descriptor 0 closed
  bool closed_stdout = false;     // the tool starts with descriptor 1 closed
  int uid = -1;                   // run as this user and group id (needs root)
  bool stderr_to_stdout = false;  // without a terminal: one stream, as 2>&1
  // POSIX: the most address space the tool may take (RLIMIT_AS), in
  // bytes; 0 for no limit of its own.
  unsigned long long memory_limit = 0;
  // POSIX: the largest file the tool may write (RLIMIT_FSIZE, ulimit -f),
  // in bytes; -1 for no limit of its own.
  long long file_size_limit = -1;
  int timeout_ms = 10000;
};

struct run_result {
  std::string terminal;  // every byte the terminal received (terminal runs)
  std::string out;       // standard output (runs without a terminal)
  std::string err;       // standard error (runs without a terminal)
  int status = -1;       // exit status, or -1 when the tool did not exit
  bool timed_out = false;
};

// Runs argv[0] (a path) with the given arguments.  Without a terminal the
// tool runs in a session of its own, so it has no controlling terminal,
// and its standard output and error are captured apart.  A terminal run
// puts the tool on a pseudo-terminal in raw mode, so what it writes
// arrives byte for byte, with no line-end translation.
run_result run_program(const std::vector<std::string>& argv, const run_options& options);

#endif
