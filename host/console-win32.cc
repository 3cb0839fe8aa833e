// The console on Windows: CONOUT$, the console window of the process,
// which standard output redirection does not touch.  Text goes to it as
// UTF-16 with WriteConsoleW, so it reads the same whatever the console's
// code page.  A process without a console (a service, a scheduled task
// without a window) writes the same bytes, unchanged, to its standard
// output handle: no CR is added before the LF of a CR LF.
#include "host/console.h"

#include <windows.h>

#include <string>

#include "host/win32_text.h"

namespace {

// Where console text goes; found on first use and kept for the life of
// the process, like the console itself.
bool console_looked_up = false;
HANDLE console = INVALID_HANDLE_VALUE;

// The error of the first failed write to standard output, as an errno
// value, else 0.
int standard_output_error = 0;

HANDLE console_handle() {
  if (!console_looked_up) {
    console_looked_up = true;
    console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) == 0) {
      CloseHandle(console);
      console = INVALID_HANDLE_VALUE;
    }
  }
  return console;
}

void write_to_standard_output(std::string_view text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    if (standard_output_error == 0)
      standard_output_error = EBADF;
    return;
  }
  while (!text.empty()) {
    constexpr std::size_t LARGEST_WRITE = 1U << 30;
    const auto size = static_cast<DWORD>(text.size() < LARGEST_WRITE ? text.size() : LARGEST_WRITE);
    DWORD written = 0;
    if (WriteFile(out, text.data(), size, &written, nullptr) == 0) {
      if (standard_output_error == 0)
        standard_output_error = errno_of_win32_error(GetLastError());
      return;
    }
    text.remove_prefix(written);
  }
}

}  // namespace

void console_write(std::string_view text) {
  const HANDLE screen = console_handle();
  if (screen == INVALID_HANDLE_VALUE) {
    write_to_standard_output(text);
    return;
  }
  const std::wstring wide = widened(text);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    // The console takes a limited amount at a time.
    constexpr std::size_t LARGEST_WRITE = 8192;
    const auto size = static_cast<DWORD>(rest.size() < LARGEST_WRITE ? rest.size() : LARGEST_WRITE);
    DWORD written = 0;
    if (WriteConsoleW(screen, rest.data(), size, &written, nullptr) == 0 || written == 0)
      return;  // a console that cannot be written to has nobody to tell
    rest.remove_prefix(written);
  }
}

int console_output_error() {
  return standard_output_error;
}
