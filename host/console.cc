#include "host/console.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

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

// printf formatting is what the console offers; the format attribute on
// the declaration keeps every call checked.
void console_printf(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  char small[512];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  const auto size = static_cast<std::size_t>(length);
  if (size < sizeof small) {
    va_end(again);
    console_write(std::string_view(small, size));
    return;
  }
  // Only a very long argument (a program path, say) gets here.
  std::vector<char> large(size + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  console_write(std::string_view(large.data(), size));
}
