// Whether a stream is a terminal, on POSIX: isatty.
#include "host/term_text.h"

#include <unistd.h>

namespace {

// What standard input, output and error refer to does not change while the
// program runs, so each is asked once: a listing asks for every row.
constexpr int UNKNOWN = -1;
int std_stream_is_terminal[3] = {UNKNOWN, UNKNOWN, UNKNOWN};

}  // namespace

bool stream_is_terminal(std::FILE* stream) {
  const int fd = fileno(stream);
  if (fd < 0 || fd > 2)
    return isatty(fd) == 1;
  if (std_stream_is_terminal[fd] == UNKNOWN)
    std_stream_is_terminal[fd] = isatty(fd) == 1 ? 1 : 0;
  return std_stream_is_terminal[fd] == 1;
}
