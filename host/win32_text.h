// Names and error codes between the host layer's byte strings and the
// Windows API (Windows builds only; only host/ includes this header).
//
// The tools keep names as bytes.  Names that come from the directory are
// kept in UTF-8, so that every name Windows can hold comes back the same
// when a file is opened by it.  Names that come from the command line are
// in the ANSI code page, as the C run time hands over argv.  So a name is
// read as UTF-8 when it is well-formed UTF-8 (plain ASCII is both), and in
// the ANSI code page otherwise.
#ifndef HOST_WIN32_TEXT_H
#define HOST_WIN32_TEXT_H

#include <string>
#include <string_view>

// The UTF-16 form of a byte string, read as above.
std::wstring widened(std::string_view text);

// The UTF-8 form of a UTF-16 string.
std::string utf8_of(std::wstring_view text);

// The errno value that says what a Windows error code says (ERROR_ACCESS_DENIED
// is EACCES, ERROR_DISK_FULL is ENOSPC, ...), so that messages read as they
// do on POSIX; EIO for the rest.
int errno_of_win32_error(unsigned long code);

#endif
