// A whole file in memory on Windows: a read-only view of a file mapping,
// or the bytes read where the file cannot be mapped (an empty file, a
// pipe).  The file is opened sharing reading, writing and deletion, as
// the index is.
#include "host/mapped_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host/win32_text.h"

namespace {

std::string failure(const char* what, const char* path, DWORD code) {
  return std::string(what) + path + ": " + std::strerror(errno_of_win32_error(code));
}

std::string too_large(const char* path, std::size_t limit) {
  return std::string(path) + ": more than " + std::to_string(limit >> 20) + " MiB";
}

}  // namespace

// A file cannot be cut short on Windows while a view of it is mapped: the
// system refuses to shorten it.  A failing disk stays the system's error.
void report_mapped_file_faults(std::string_view) {}

mapped_file::~mapped_file() {
  if (mapping != nullptr)
    UnmapViewOfFile(mapping);
}

bool map_file(const char* path, mapped_file* file, std::string* error) {
  const HANDLE h = CreateFileW(widened(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = failure("cannot open ", path, GetLastError());
    return false;
  }
  LARGE_INTEGER size{};
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) != 0 &&
      static_cast<unsigned long long>(size.QuadPart) > file->limit) {
    CloseHandle(h);
    *error = too_large(path, file->limit);
    return false;
  }
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) != 0 && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= SIZE_MAX) {
    const HANDLE section = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* view = section != nullptr ? MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (section != nullptr)
      CloseHandle(section);  // the view keeps the mapping
    if (view != nullptr) {
      CloseHandle(h);
      file->mapping = view;
      file->mapping_size = static_cast<std::size_t>(size.QuadPart);
      file->bytes = std::string_view(static_cast<const char*>(view), file->mapping_size);
      return true;
    }
  }
  if (!file->read_whole) {
    CloseHandle(h);
    return true;  // not mapped: the caller reads it its own way
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (ReadFile(h, buffer, sizeof buffer, &got, nullptr) == 0) {
      const DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE)
        break;
      CloseHandle(h);
      *error = failure("cannot read ", path, code);
      return false;
    }
    if (got == 0)
      break;
    if (got > file->limit - file->copy.size()) {
      CloseHandle(h);
      *error = too_large(path, file->limit);
      return false;
    }
    file->copy.append(buffer, got);
  }
  CloseHandle(h);
  file->bytes = file->copy;
  return true;
}

std::FILE* open_regular_file(const char* path, std::string* error) {
  const HANDLE h = CreateFileW(widened(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = failure("cannot open ", path, GetLastError());
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || GetFileInformationByHandle(h, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    *error = std::string(path) + " is not a regular file";
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    *error = std::string("cannot open ") + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "rb");
  if (file == nullptr) {
    *error = std::string("cannot open ") + path + ": " + std::strerror(errno);
    _close(fd);
  }
  return file;
}
