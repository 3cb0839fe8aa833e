// The current directory on Windows: FindFirstFileEx over every entry, the
// normal files picked by their attributes, and the names matched by the
// portable part of the host layer with its own 8.3 rules.
#include "host/native.h"

#include <windows.h>

#include <string>

#include "host/win32_text.h"

namespace {

// Entries that DOS find-first with the normal attribute never reported.
constexpr DWORD NOT_NORMAL = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;

// Closes a search handle when its scope ends.
struct find_handle {
  HANDLE h;
  explicit find_handle(HANDLE handle) : h(handle) {}
  find_handle(const find_handle&) = delete;
  find_handle& operator=(const find_handle&) = delete;
  ~find_handle() {
    if (h != INVALID_HANDLE_VALUE)
      FindClose(h);
  }
};

}  // namespace

int native_list_directory(native_entry_visitor visit, void* context) {
  WIN32_FIND_DATAW found{};
  // The basic information level leaves out the 8.3 alternate names, which
  // the search does not use and which cost the file system a lookup.
  const find_handle search{FindFirstFileExW(L"*", FindExInfoBasic, &found, FindExSearchNameMatch,
                                            nullptr, FIND_FIRST_EX_LARGE_FETCH)};
  if (search.h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? 0 : errno_of_win32_error(code);
  }
  do {
    if ((found.dwFileAttributes & NOT_NORMAL) != 0)
      continue;
    // A symbolic link's attributes are the link's own: whether it leads to
    // a file is asked of the file it leads to.
    const bool regular = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    visit(utf8_of(found.cFileName), regular, context);
  } while (FindNextFileW(search.h, &found) != 0);
  const DWORD code = GetLastError();
  return code == ERROR_NO_MORE_FILES ? 0 : errno_of_win32_error(code);
}

bool native_normal_file(const char* name, std::uint64_t* size) {
  // Opened for its attributes only, following links, with every sharing
  // mode, so that even a file another program holds is seen.
  const HANDLE h = CreateFileW(widened(name).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool normal = GetFileType(h) == FILE_TYPE_DISK &&
                      GetFileInformationByHandle(h, &info) != 0 &&
                      (info.dwFileAttributes & NOT_NORMAL) == 0;
  CloseHandle(h);
  if (!normal)
    return false;
  *size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}
