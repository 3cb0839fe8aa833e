#include "host/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

struct fd_closer {
  int fd;
  ~fd_closer() { ::close(fd); }
};

std::string failure(const char* what, const char* path) {
  return std::string(what) + path + ": " + std::strerror(errno);
}

}  // namespace

mapped_file::~mapped_file() {
  if (mapping != nullptr)
    ::munmap(mapping, mapping_size);
}

bool map_file(const char* path, mapped_file* file, std::string* error) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = failure("cannot open ", path);
    return false;
  }
  fd_closer closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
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
    file->copy.append(buffer, static_cast<std::size_t>(got));
  }
  file->bytes = file->copy;
  return true;
}
