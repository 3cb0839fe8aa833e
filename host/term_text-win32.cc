// Whether a stream is a terminal, on Windows: a console.  The C run time's
// isatty says yes for every character device, the NUL device too, so the
// console is asked for its mode instead.
#include "host/term_text.h"

#include <io.h>
#include <windows.h>

namespace {

// What standard input, output and error refer to does not change while the
// program runs, so each is asked once: a listing asks for every row.
constexpr int UNKNOWN = -1;
int std_stream_is_terminal[3] = {UNKNOWN, UNKNOWN, UNKNOWN};

bool is_console(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));  // NOLINT
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool stream_is_terminal(std::FILE* stream) {
  const int fd = _fileno(stream);
  if (fd < 0 || fd > 2)
    return fd >= 0 && is_console(fd);
  if (std_stream_is_terminal[fd] == UNKNOWN)
    std_stream_is_terminal[fd] = is_console(fd) ? 1 : 0;
  return std_stream_is_terminal[fd] == 1;
}
