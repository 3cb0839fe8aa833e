#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The mode a newly created file gets: 0666 less the umask.  mkstemp makes
// its files 0600, which would lock other users out.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// After the rename the directory entry itself has to reach the disk.  A
// failure here leaves a complete file in place, so it is not reported.
void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

std::string failure(const char* what, const char* path, int error_number) {
  return std::string(what) + path + ": " + std::strerror(error_number);
}

}  // namespace

path_kind kind_of_path(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? path_kind::absent : path_kind::unknown;
  return S_ISREG(st.st_mode) ? path_kind::regular : path_kind::other;
}

bool same_file(const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool write_file_atomically(const char* path, std::string_view bytes, durability how,
                           std::string* error) {
  const std::string_view target = path;
  const std::size_t slash = target.rfind('/');
  const std::string dir(target.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
  const std::string_view base = target.substr(dir.size());
  std::string temp = dir + "." + std::string(base) + ".XXXXXX";

  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *error = failure("cannot create a temporary file for ", path, errno);
    return false;
  }
  const bool written = write_all(fd, bytes) && ::fchmod(fd, new_file_mode()) == 0 &&
                       (how == durability::in_cache || ::fsync(fd) == 0);
  const int saved_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    *error = failure("cannot write ", path, written ? errno : saved_errno);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path) != 0) {
    *error = failure("cannot write ", path, errno);
    ::unlink(temp.c_str());
    return false;
  }
  if (how == durability::on_disk)
    sync_directory(dir);
  return true;
}
