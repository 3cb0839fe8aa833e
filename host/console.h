// Console output: text that goes straight to the operator's screen.
//
// DOS programs wrote their verdicts into display memory, so the text could
// be neither redirected nor piped.  The host equivalent is the controlling
// terminal (/dev/tty).  A process without one (cron, a service manager)
// writes the same bytes to standard output, so that the tool stays usable
// there.  Every call writes at once, unbuffered: a text is on the screen
// before the work that follows it starts.
#ifndef HOST_CONSOLE_H
#define HOST_CONSOLE_H

#include <string_view>

// Writes the bytes exactly as given; line ends are the caller's (CR LF).
void console_write(std::string_view text);

// The errno of the first write that failed (a full disk, a closed
// descriptor) when the console is standard output; 0 when every write
// arrived, and always 0 for the terminal.
int console_output_error();

// printf-style formatting into console_write.
[[gnu::format(printf, 1, 2)]] void console_printf(const char* format,
                                                  ...);  // NOLINT(cert-dcl50-cpp)

#endif
