#include "host/std_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void report_output_failure(std::string_view program, int error) {
  std::fwrite(program.data(), 1, program.size(), stderr);
  std::fputs(": cannot write to standard output", stderr);
  if (error != 0) {
    std::fputs(": ", stderr);
    std::fputs(std::strerror(error), stderr);
  }
  std::fputc('\n', stderr);
}

bool flush_standard_output(std::string_view program) {
  // A buffered stream writes what it holds again and so reports the
  // reason afresh; an unbuffered one (a terminal) has nothing left to
  // write, and only its error flag tells of the failure.
  if (std::fflush(stdout) != 0) {
    report_output_failure(program, errno);
    return false;
  }
  if (std::ferror(stdout) != 0) {
    report_output_failure(program, 0);
    return false;
  }
  return true;
}
