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

// How long a replace waits for readers of the old file: 50 tries, 100 ms
// apart.
constexpr int REPLACE_TRIES = 50;
constexpr DWORD REPLACE_PAUSE_MS = 100;

std::string failure(const char* what, const char* path, DWORD code) {
  return std::string(what) + path + ": " + std::strerror(errno_of_win32_error(code));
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
