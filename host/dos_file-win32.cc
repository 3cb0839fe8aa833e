// Files on Windows: CreateFile in binary, with the sharing mode the caller
// asks for; disk files only.
#include "host/native.h"

#include <windows.h>

#include <string>

#include "host/win32_text.h"

namespace {

HANDLE handle_of(native_file file) {
  return reinterpret_cast<HANDLE>(file);  // NOLINT(performance-no-int-to-ptr)
}

bool is_directory(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

native_open_result native_open_for_reading(const char* name, native_share share) {
  native_open_result result;
  const std::wstring wide = widened(name);
  // deny_none lets other programs read, write, rename and delete the file
  // while it is open: mknlx replaces the index under a reader.
  const DWORD sharing = share == native_share::deny_read_write
                            ? 0
                            : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // With the right to set the file's times, the reads can be told to leave
  // its last-access time alone; a file we may not do that to (another
  // owner's, a read-only share) is opened for reading only.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, sharing, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    FILETIME unchanged{0xFFFFFFFF, 0xFFFFFFFF};
    (void)SetFileTime(h, nullptr, &unchanged, nullptr);
  } else if (GetLastError() == ERROR_ACCESS_DENIED) {
    h = CreateFileW(wide.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    switch (code) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        result.outcome = native_outcome::absent;
        break;
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        result.outcome = native_outcome::in_use;
        break;
      default:
        // A directory refuses an open as a file with "access denied".
        result.outcome = code == ERROR_ACCESS_DENIED && is_directory(wide)
                             ? native_outcome::not_a_file
                             : native_outcome::failed;
        break;
    }
    result.error = errno_of_win32_error(code);
    return result;
  }
  // Device names (NUL, CON, COM1, also with an extension) open the device.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    result.outcome = native_outcome::not_a_file;
    return result;
  }
  result.file = reinterpret_cast<native_file>(h);
  result.outcome = native_outcome::opened;
  return result;
}

std::ptrdiff_t native_read(native_file file, void* buffer, std::size_t size) {
  constexpr std::size_t LARGEST_READ = 1U << 30;
  DWORD got = 0;
  const auto asked = static_cast<DWORD>(size < LARGEST_READ ? size : LARGEST_READ);
  if (ReadFile(handle_of(file), buffer, asked, &got, nullptr) == 0)
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return static_cast<std::ptrdiff_t>(got);
}

bool native_rewind(native_file file) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(handle_of(file), start, nullptr, FILE_BEGIN) != 0;
}

void native_close(native_file file) {
  CloseHandle(handle_of(file));
}

bool native_modified_time(native_file file, std::int64_t* seconds, std::uint32_t* nanoseconds) {
  // FILETIME counts 100-nanosecond intervals since 1601-01-01 UTC.
  constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
  constexpr std::int64_t SECONDS_1601_TO_1970 = 11'644'473'600;
  FILETIME written{};
  if (GetFileTime(handle_of(file), nullptr, nullptr, &written) == 0)
    return false;
  const auto ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
  // Whole seconds, rounded down (a time before 1601 cannot be stored), and
  // the 100-nanosecond ticks within the second.
  constexpr std::int64_t NANOSECONDS_PER_TICK = 100;
  *seconds = ticks / TICKS_PER_SECOND - SECONDS_1601_TO_1970;
  *nanoseconds = static_cast<std::uint32_t>(ticks % TICKS_PER_SECOND * NANOSECONDS_PER_TICK);
  return true;
}
