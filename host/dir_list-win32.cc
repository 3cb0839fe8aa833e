// Listing a directory on Windows: FindFirstFileEx over DIR\*.
#include "host/dir_list.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "host/win32_text.h"

namespace {

std::string failure(const char* path, DWORD code) {
  return std::string("cannot read directory ") + path + ": " +
         std::strerror(errno_of_win32_error(code));
}

}  // namespace

bool list_directory(const std::string& dir, std::vector<std::string>* names, std::string* error) {
  const char* path = dir.empty() ? "." : dir.c_str();
  // dir ends with its separator ("dir/", "C:\FIDO\", "C:") or is empty.
  std::string pattern = dir;
  if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\' && pattern.back() != ':')
    pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(widened(pattern).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND)
      return true;  // an empty directory (a drive root has no "." either)
    *error = failure(path, code);
    return false;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..")
      names->push_back(utf8_of(name));
  } while (FindNextFileW(search, &found) != 0);
  const DWORD code = GetLastError();
  FindClose(search);
  if (code != ERROR_NO_MORE_FILES) {
    *error = failure(path, code);
    return false;
  }
  return true;
}
