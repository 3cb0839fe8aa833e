#include "host/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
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

// --- faults in a mapping ---------------------------------------------------

// The mappings that map_file made, for the handler of SIGBUS to tell its
// own faults from others.  A slot is free while its begin is 0; it is
// filled before the mapping is handed out and freed before the unmapping.
// A mapping that finds no free slot keeps the signal's default action.
struct guarded_mapping {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::size_t> size{0};
  std::atomic<const char*> path{nullptr};
};
constexpr std::size_t GUARDED_MAPPINGS = 16;
guarded_mapping guarded[GUARDED_MAPPINGS];

constexpr std::size_t PROGRAM_NAME_MAX = 32;
char program_name[PROGRAM_NAME_MAX + 1];

// Writes text to standard error with the calls a signal handler may make.
void put_error_text(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0')
    ++length;
  while (length > 0) {
    const ssize_t put = ::write(STDERR_FILENO, text, length);
    if (put <= 0)
      return;
    text += put;
    length -= static_cast<std::size_t>(put);
  }
}

// The mapping of ours that a fault the system raised lies in, or nullptr
// (a signal sent names no address).
const guarded_mapping* faulted_mapping(const siginfo_t* info) {
  if (info->si_code <= 0)
    return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (const guarded_mapping& g : guarded) {
    const std::uintptr_t begin = g.begin.load(std::memory_order_acquire);
    if (begin != 0 && at >= begin && at - begin < g.size.load(std::memory_order_relaxed))
      return &g;
  }
  return nullptr;
}

void on_bus_error(int signal, siginfo_t* info, void*) {
  if (const guarded_mapping* g = faulted_mapping(info)) {
    put_error_text(program_name);
    put_error_text(": cannot read ");
    put_error_text(g->path.load(std::memory_order_relaxed));
    put_error_text(": the file was cut short, or its disk failed, while it was read\n");
    ::_exit(1);
  }
  // Not a mapping of ours: the default action, for the signal raised
  // again here (delivered on return) or for the access made again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

void guard_mapping(const mapped_file* file) {
  for (guarded_mapping& g : guarded) {
    if (g.begin.load(std::memory_order_relaxed) != 0)
      continue;
    g.size.store(file->mapping_size, std::memory_order_relaxed);
    g.path.store(file->path.c_str(), std::memory_order_relaxed);
    g.begin.store(reinterpret_cast<std::uintptr_t>(file->mapping), std::memory_order_release);
    return;
  }
}

void unguard_mapping(const void* mapping) {
  for (guarded_mapping& g : guarded)
    if (g.begin.load(std::memory_order_relaxed) == reinterpret_cast<std::uintptr_t>(mapping))
      g.begin.store(0, std::memory_order_release);
}

}  // namespace

void report_mapped_file_faults(std::string_view program) {
  const std::size_t length = std::min(program.size(), PROGRAM_NAME_MAX);
  std::copy_n(program.data(), length, program_name);
  program_name[length] = '\0';
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

mapped_file::~mapped_file() {
  if (mapping != nullptr) {
    unguard_mapping(mapping);
    ::munmap(mapping, mapping_size);
  }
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
      // The name as the fault's message gives it: control bytes shown as '?'.
      file->path = path;
      for (char& c : file->path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
          c = '?';
      guard_mapping(file);
      return true;
    }
  }
  if (!file->read_whole)
    return true;  // not mapped: the caller reads it its own way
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
