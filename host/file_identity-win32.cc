// Which file a path names on Windows: devices, reparse points, the file
// index that tells two paths of one file, full paths compared as Win32
// compares them.
#include "host/file_identity.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "host/win32_text.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens a path for its attributes, following links; directories too.
HANDLE open_for_attributes(const char* path) {
  return CreateFileW(widened(path).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// True for the names that stand for a device in every directory (NUL,
// CON, COM1, ...): Windows makes them "\\.\NAME".
bool names_a_device(const char* path) {
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(widened(path).c_str(), MAX_PATH, full, nullptr);
  return length >= 4 && length < MAX_PATH && std::wstring_view(full, 4) == L"\\\\.\\";
}

}  // namespace

bool is_symbolic_link(const char* path) {
  const DWORD attributes = GetFileAttributesW(widened(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

path_kind kind_of_path(const char* path) {
  if (names_a_device(path))
    return path_kind::other;
  const HANDLE h = open_for_attributes(path);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
      return path_kind::absent;
    errno = errno_of_win32_error(code);  // for the caller's message
    return path_kind::unknown;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  path_kind kind = path_kind::unknown;
  if (GetFileType(h) != FILE_TYPE_DISK)
    kind = path_kind::other;  // NUL, CON, COM1: devices
  else if (GetFileInformationByHandle(h, &info) != 0)
    kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? path_kind::other
                                                                   : path_kind::regular;
  CloseHandle(h);
  return kind;
}

bool same_file(const char* a, const char* b) {
  const HANDLE ha = open_for_attributes(a);
  if (ha == INVALID_HANDLE_VALUE)
    return false;
  const HANDLE hb = open_for_attributes(b);
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  const bool same = hb != INVALID_HANDLE_VALUE && GetFileInformationByHandle(ha, &ia) != 0 &&
                    GetFileInformationByHandle(hb, &ib) != 0 &&
                    ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
                    ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
  CloseHandle(ha);
  if (hb != INVALID_HANDLE_VALUE)
    CloseHandle(hb);
  return same;
}

bool modification_time(const char* path, long long* time) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(widened(path).c_str(), GetFileExInfoStandard, &data) == 0)
    return false;
  *time = static_cast<long long>(
              (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
              data.ftLastWriteTime.dwLowDateTime) /
          10000000;  // 100 ns ticks
  return true;
}

std::string written_path(const char* path) {
  return path;
}

namespace {

// The full path Win32 makes of a path: the current directory or drive
// filled in, "." and ".." taken out, "/" made "\\", and a trailing dot or
// blank of the last name dropped, as CreateFile drops it.
std::wstring full_path(const char* path) {
  std::wstring wide = widened(path);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0)
    return wide;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length)
    return wide;
  full.resize(written);
  return full;
}

bool equal_without_case(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Where a full path's directory part ends, its last "\\" included.
std::size_t directory_length(std::wstring_view full) {
  const std::size_t last = full.find_last_of(L"\\/");
  return last == std::wstring_view::npos ? 0 : last + 1;
}

}  // namespace

bool same_destination(const char* a, const char* b) {
  if (same_file(a, b))
    return true;
  const std::wstring full_a = full_path(a);
  const std::wstring full_b = full_path(b);
  if (equal_without_case(full_a, full_b))
    return true;
  const std::size_t cut_a = directory_length(full_a);
  const std::size_t cut_b = directory_length(full_b);
  if (!equal_without_case(std::wstring_view(full_a).substr(cut_a),
                          std::wstring_view(full_b).substr(cut_b)))
    return false;
  // The same name in one directory reached two ways (a junction, say).
  return same_file(utf8_of(std::wstring_view(full_a).substr(0, cut_a)).c_str(),
                   utf8_of(std::wstring_view(full_b).substr(0, cut_b)).c_str());
}
