#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/file_identity.h"
#include "host/path.h"

int (*atomic_file_fsync)(int fd) = ::fsync;

namespace {

// Writes the pieces with as few calls as the host allows: a new edition of
// a nodelist is a thousand pieces of the old one and of the diff.
bool write_all(int fd, std::vector<std::string_view> pieces) {
  constexpr std::size_t BATCH = 1024;  // IOV_MAX on Linux
  std::size_t first = 0;
  while (first < pieces.size()) {
    if (pieces[first].empty()) {
      ++first;
      continue;
    }
    iovec iov[BATCH];
    std::size_t count = 0;
    for (std::size_t i = first; i < pieces.size() && count < BATCH; ++i) {
      iov[count].iov_base = const_cast<char*>(pieces[i].data());
      iov[count].iov_len = pieces[i].size();
      ++count;
    }
    ssize_t written = ::writev(fd, iov, static_cast<int>(count));
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    while (written > 0) {
      const auto n = static_cast<std::size_t>(written);
      if (n < pieces[first].size()) {
        pieces[first].remove_prefix(n);
        break;
      }
      written -= static_cast<ssize_t>(pieces[first].size());
      ++first;
    }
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
  atomic_file_fsync(fd);
  ::close(fd);
}

std::string failure(const char* what, const char* path, int error_number) {
  return std::string(what) + path + ": " + std::strerror(error_number);
}

}  // namespace

bool can_write_beside(const char* path, std::string* error) {
  const std::string target = written_path(path);
  const std::string dir = path_directory(target);
  struct stat st {};
  const bool looked = ::stat(dir.c_str(), &st) == 0;
  if (looked && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0)
    return true;
  const int error_number = looked && !S_ISDIR(st.st_mode) ? ENOTDIR : errno;
  *error = failure("cannot create a temporary file for ", target.c_str(), error_number);
  return false;
}

void file_size_limit_fails_writes() {
  std::signal(SIGXFSZ, SIG_IGN);
}

bool write_file_atomically(const char* given_path, const std::vector<std::string_view>& pieces,
                           durability how, std::string* error) {
  const std::string final_name = written_path(given_path);
  const char* path = final_name.c_str();
  const std::string_view target = path;
  const std::string dir(target.substr(0, path_directory_length(target)));
  const std::string_view base = target.substr(dir.size());
  std::string temp = dir + "." + std::string(base) + ".XXXXXX";

  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *error = failure("cannot create a temporary file for ", path, errno);
    return false;
  }
  const bool written = write_all(fd, pieces) && ::fchmod(fd, new_file_mode()) == 0 &&
                       (how == durability::in_cache || atomic_file_fsync(fd) == 0);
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
