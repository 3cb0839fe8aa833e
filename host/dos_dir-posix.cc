// The current directory on POSIX: readdir, with names that begin with "."
// as the hidden files.
#include "host/native.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

// Opens the current directory for reading its entries, leaving its access
// time alone where the host allows it; nullptr, with errno set, when it
// cannot be read.
DIR* open_current_directory() {
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOATIME);
  if (fd < 0 && errno == EPERM)
    fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int reason = errno;
    close(fd);
    errno = reason;
  }
  return dir;
}

bool may_be_normal_file(const dirent* entry) {
  if (entry->d_name[0] == '.')
    return false;  // hidden on this host; "." and ".." too
  switch (entry->d_type) {
    case DT_REG:
    case DT_LNK:
    case DT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

}  // namespace

int native_list_directory(native_entry_visitor visit, void* context) {
  DIR* dir = open_current_directory();
  if (dir == nullptr)
    return errno;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      error = errno;  // 0 at the end of the directory
      break;
    }
    if (may_be_normal_file(entry))
      visit(entry->d_name, entry->d_type == DT_REG, context);
  }
  closedir(dir);
  return error;
}

bool native_normal_file(const char* name, std::uint64_t* size) {
  struct stat st {};
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}
