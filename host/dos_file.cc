#include "host/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "host/ascii.h"

namespace {

constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int CTRL_Z = 0x1A;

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

// Opens a name for reading without ever waiting, regular files only.  On a
// failure *why is the open's errno, or 0 when the name is there but is no
// regular file.
int open_regular(const char* name, int* why) {
  const int fd = open_for_reading(name);
  if (fd < 0) {
    *why = errno;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *why = 0;
    return -1;
  }
  return fd;
}

// The first directory entry whose name equals dos_name without regard to
// case and that is a regular file, opened; -1 when there is none.
int open_case_folded(const char* dos_name) {
  DIR* dir = open_current_directory();
  if (dir == nullptr)
    return -1;
  int fd = -1;
  while (const dirent* entry = readdir(dir)) {
    if (equal_ignoring_case(entry->d_name, dos_name)) {
      int why = 0;
      fd = open_regular(entry->d_name, &why);
      if (fd >= 0)
        break;
    }
  }
  closedir(dir);
  return fd;
}

// Fills the buffer; false at the end of the file or on a read error.
bool refill(dos_text_file* file) {
  if (file->at_eof) {
    file->ended = true;
    return false;
  }
  for (;;) {
    const ssize_t got = read(file->fd, file->buf, sizeof file->buf);
    if (got > 0) {
      file->pos = 0;
      file->len = static_cast<std::size_t>(got);
      // A short read of a regular file is its end: no need to ask again.
      file->at_eof = file->len < sizeof file->buf;
      return true;
    }
    if (got < 0 && errno == EINTR)
      continue;
    file->ended = true;
    return false;
  }
}

// The next byte of the file, or -1 once the file has ended.
int next_byte(dos_text_file* file) {
  if (file->ended)
    return -1;
  if (file->pos == file->len && !refill(file))
    return -1;
  const int c = file->buf[file->pos++];
  if (c == CTRL_Z) {
    file->ended = true;
    return -1;
  }
  return c;
}

}  // namespace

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

int open_dos_name(const char* dos_name) {
  int why = 0;
  const int fd = open_regular(dos_name, &why);
  if (fd < 0 && why == ENOENT)
    return open_case_folded(dos_name);
  return fd;
}

dos_text_file::~dos_text_file() {
  close_dos_text(this);
}

bool open_dos_text(const char* name, dos_text_file* file) {
  close_dos_text(file);
  int why = 0;
  const int fd = open_regular(name, &why);
  if (fd < 0) {
    // A file that has gone, or is no longer a regular file, since the
    // directory was read is no fault: that job is no longer waiting.
    if (why != 0 && why != ENOENT)
      file->failure = std::strerror(why);
    return false;
  }
  // Deny-read/write: another program's exclusive hold means the file is in
  // use, and DOS would have refused the open.  A file system without locks
  // (EINVAL, ENOLCK, EOPNOTSUPP, ...) does not stop the reading.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return false;
  }
  file->fd = fd;
  return true;
}

std::size_t read_dos_line(dos_text_file* file, char* line, std::size_t size) {
  if (size == 0)
    return 0;
  std::size_t n = 0;
  while (n + 1 < size) {
    const int c = next_byte(file);
    if (c < 0)
      break;
    if (c == '\r')
      continue;
    line[n++] = static_cast<char>(c);
    if (c == '\n')
      break;
  }
  line[n] = '\0';
  return n;
}

void close_dos_text(dos_text_file* file) {
  if (file->fd >= 0)
    close(file->fd);
  file->fd = -1;
  file->failure = nullptr;
  file->ended = false;
  file->at_eof = false;
  file->pos = 0;
  file->len = 0;
}
