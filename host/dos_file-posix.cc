// Files on POSIX: reading opens that never block, an exclusive flock for
// the DOS deny-read/write sharing mode, access times left alone.
#include "host/native.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Both tools promise to change nothing, access times included: the read
// leaves the access time alone wherever the host allows it (our own files,
// or root), and is an ordinary read elsewhere.
// Once the host has refused that for one file (files of other owners, when
// we are not root), the rest are opened plainly: a spool's files mostly
// share one owner, and a refused open costs a system call.
bool noatime_refused = false;

int open_for_reading(const char* name) {
  if (!noatime_refused) {
    const int fd = open(name, READ_FLAGS | O_NOATIME);
    if (fd >= 0 || errno != EPERM)
      return fd;
    noatime_refused = true;
  }
  return open(name, READ_FLAGS);
}

}  // namespace

native_open_result native_open_for_reading(const char* name, native_share share) {
  native_open_result result;
  const int fd = open_for_reading(name);
  if (fd < 0) {
    result.outcome = errno == ENOENT ? native_outcome::absent : native_outcome::failed;
    result.error = errno;
    return result;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    result.outcome = native_outcome::not_a_file;
    return result;
  }
  // Deny-read/write: another program's exclusive hold means the file is in
  // use, and DOS would have refused the open.  A file system without locks
  // (EINVAL, ENOLCK, EOPNOTSUPP, ...) does not stop the reading.
  if (share == native_share::deny_read_write && flock(fd, LOCK_EX | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    close(fd);
    result.outcome = native_outcome::in_use;
    return result;
  }
  result.file = fd;
  result.outcome = native_outcome::opened;
  result.modified_known = true;
  result.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  result.modified_ns = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
  return result;
}

std::ptrdiff_t native_read(native_file file, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(file), buffer, size);
    if (got >= 0 || errno != EINTR)
      return got;
  }
}

bool native_rewind(native_file file) {
  return lseek(static_cast<int>(file), 0, SEEK_SET) == 0;
}

void native_close(native_file file) {
  close(static_cast<int>(file));
}

bool native_modified_time(native_file file, std::int64_t* seconds, std::uint32_t* nanoseconds) {
  struct stat st {};
  if (fstat(static_cast<int>(file), &st) != 0)
    return false;
  *seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  *nanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
  return true;
}
