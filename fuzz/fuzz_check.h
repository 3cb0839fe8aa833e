// What the fuzz targets share: how a broken property ends the run.
//
// A property that does not hold aborts, so libFuzzer saves the input as a
// crash artifact just as it does for a sanitizer report.  The message goes
// to the stream the target reports on; targets that silence the code's own
// stderr keep the original stream for this (see fuzz_silence_stderr).
#ifndef FUZZ_FUZZ_CHECK_H
#define FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

// Where property failures are written: the process's stderr as it was
// before any target redirected it.
inline std::FILE* fuzz_report_stream = stderr;

[[noreturn]] inline void fuzz_fail(const char* property) {
  std::fprintf(fuzz_report_stream, "fuzz property failed: %s\n", property);
  std::fflush(fuzz_report_stream);
  std::abort();
}

inline void fuzz_check(bool holds, const char* property) {
  if (!holds)
    fuzz_fail(property);
}

// Sends what the code under test writes to stderr into /dev/null.  Only the
// stderr variable is pointed elsewhere: libFuzzer prints through the stream
// it captured at start-up and the sanitizers write to descriptor 2, so
// their reports stay visible.
inline void fuzz_silence_stderr() {
  fuzz_report_stream = stderr;
  if (std::FILE* quiet = std::fopen("/dev/null", "w"))
    stderr = quiet;
}

#endif
