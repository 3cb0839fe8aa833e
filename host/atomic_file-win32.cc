// Replacing a file on Windows: the new bytes go to a temporary file beside
// it, written through to the disk, and MoveFileEx replaces the old file
// with it, also written through.  A reader that holds the old file without
// sharing its deletion (an editor, a virus scanner) makes the replace fail
// for as long as it holds it, so the replace is tried again for a while.
#include "host/atomic_file.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/path.h"
#include "host/win32_text.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// How long a replace waits for readers of the old file: 50 tries, 100 ms
// apart.
constexpr int REPLACE_TRIES = 50;
constexpr DWORD REPLACE_PAUSE_MS = 100;

std::string failure(const char* what, const char* path, DWORD code) {
  return std::string(what) + path + ": " + std::strerror(errno_of_win32_error(code));
}

// Opens a path for its attributes, following links; directories too.
HANDLE open_for_attributes(const char* path) {
  return CreateFileW(widened(path).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    constexpr std::size_t LARGEST_WRITE = 1U << 30;
    const auto size =
        static_cast<DWORD>(bytes.size() < LARGEST_WRITE ? bytes.size() : LARGEST_WRITE);
    DWORD written = 0;
    if (WriteFile(file, bytes.data(), size, &written, nullptr) == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A retry is worth it when another program holds the old file.
bool held_by_another_program(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
         code == ERROR_LOCK_VIOLATION;
}

}  // namespace

// True for the names that stand for a device in every directory (NUL,
// CON, COM1, ...): Windows makes them "\\.\NAME".
bool names_a_device(const char* path) {
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(widened(path).c_str(), MAX_PATH, full, nullptr);
  return length >= 4 && length < MAX_PATH && std::wstring_view(full, 4) == L"\\\\.\\";
}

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

bool can_write_beside(const char* path, std::string* error) {
  const std::string_view target = path;
  std::string dir(target.substr(0, path_directory_length(target)));
  if (dir.empty())
    dir = ".";
  const DWORD attributes = GetFileAttributesW(widened(dir).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return true;
  const DWORD code = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY;
  // A missing directory is ENOENT, as CreateFile on a name in it says.
  *error =
      code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND
          ? std::string("cannot create a temporary file for ") + path + ": " + std::strerror(ENOENT)
          : failure("cannot create a temporary file for ", path, code);
  return false;
}

void file_size_limit_fails_writes() {}

bool write_file_atomically(const char* path, const std::vector<std::string_view>& pieces,
                           durability how, std::string* error) {
  const std::string_view target = path;
  const std::string dir(target.substr(0, path_directory_length(target)));
  const std::string_view base = target.substr(dir.size());

  // ".NAME.<process>-<n>" beside the file, made new: never someone else's.
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL | (how == durability::on_disk ? FILE_FLAG_WRITE_THROUGH : 0);
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = 0;
  for (unsigned n = 0; n < 100 && file == INVALID_HANDLE_VALUE; ++n) {
    temp = dir + "." + std::string(base) + "." + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount() + n);
    file =
        CreateFileW(widened(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);
    code = GetLastError();
    if (file == INVALID_HANDLE_VALUE && code != ERROR_FILE_EXISTS)
      break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    *error = failure("cannot create a temporary file for ", path, code);
    return false;
  }
  bool written = true;
  for (std::size_t i = 0; written && i < pieces.size(); ++i)
    written = write_all(file, pieces[i]);
  written = written && (how == durability::in_cache || FlushFileBuffers(file) != 0);
  code = GetLastError();
  const bool closed = CloseHandle(file) != 0;
  if (!written || !closed) {
    *error = failure("cannot write ", path, written ? GetLastError() : code);
    DeleteFileW(widened(temp).c_str());
    return false;
  }
  const std::wstring from = widened(temp);
  const std::wstring to = widened(path);
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
        0)
      return true;
    code = GetLastError();
    if (!held_by_another_program(code) || attempt == REPLACE_TRIES)
      break;
    Sleep(REPLACE_PAUSE_MS);
  }
  *error = failure("cannot write ", path, code);
  DeleteFileW(from.c_str());
  return false;
}
