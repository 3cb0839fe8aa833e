#include "host/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct fd_closer {
  int fd;
  ~fd_closer() { ::close(fd); }
};

std::string failure(const char* what, const char* path) {
  return std::string(what) + path + ": " + std::strerror(errno);
}

std::string too_large(const char* path, std::size_t limit) {
  return std::string(path) + ": more than " + std::to_string(limit >> 20) + " MiB";
}

}  // namespace

mapped_file::~mapped_file() {
  if (mapping != nullptr)
    ::munmap(mapping, mapping_size);
}

bool map_file(const char* path, mapped_file* file, std::string* error) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; the
  // reads below wait as usual.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = failure("cannot open ", path);
    return false;
  }
  fd_closer closer{fd};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<unsigned long long>(st.st_size) > file->limit) {
      *error = too_large(path, file->limit);
      return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const int populate = file->populate ? MAP_POPULATE : 0;
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate, fd, 0);
    if (p != MAP_FAILED) {
      file->mapping = p;
      file->mapping_size = size;
      file->bytes = std::string_view(static_cast<const char*>(p), size);
      return true;
    }
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0)
      break;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      *error = failure("cannot read ", path);
      return false;
    }
    if (static_cast<std::size_t>(got) > file->limit - file->copy.size()) {
      *error = too_large(path, file->limit);
      return false;
    }
    file->copy.append(buffer, static_cast<std::size_t>(got));
  }
  file->bytes = file->copy;
  return true;
}

std::FILE* open_regular_file(const char* path, std::string* error) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = failure("cannot open ", path);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = std::string(path) + " is not a regular file";
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    *error = failure("cannot open ", path);
    ::close(fd);
  }
  return file;
}
