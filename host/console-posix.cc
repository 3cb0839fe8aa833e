// The console on POSIX: the controlling terminal, /dev/tty, else standard
// output.
#include "host/console.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr int CONSOLE_NOT_OPENED = -2;

// The descriptor the console writes to; opened on first use and kept for
// the life of the process, like the screen itself.
int console_fd = CONSOLE_NOT_OPENED;

// The errno of the first failed write to standard output, else 0.
int standard_output_error = 0;

int console_descriptor() {
  if (console_fd == CONSOLE_NOT_OPENED) {
    console_fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (console_fd < 0)
      console_fd = STDOUT_FILENO;
  }
  return console_fd;
}

}  // namespace

void console_write(std::string_view text) {
  const int fd = console_descriptor();
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      // A screen that cannot be written to has nobody to tell; standard
      // output (a log file, a pipe) has the operator who reads it.
      if (fd == STDOUT_FILENO && standard_output_error == 0)
        standard_output_error = errno;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

int console_output_error() {
  return standard_output_error;
}
