// mknlx - compile FidoNet nodelists into the index that nodechk reads.
//
// usage: mknlx [-o FILE] NODELIST...
//        mknlx --list [FILE]
//
// Reads nodelists in the FidoNet text format and writes NODELIST.NLX (or
// FILE), zone blocks in increasing zone order.  A bad line is reported as
// FILE:LINE on standard error and left out; the rest is compiled.  The
// index is written to a temporary file beside it, flushed to disk and
// renamed over the old one, so a reader sees the old index or the new one
// and a failed run leaves the old index alone.  --list prints the nodes
// that an index lists, one zone:net/node a line, as the lookup reads them.
//
// Exit status: 0 written, 2 written with lines skipped, 1 nothing written.

#include "mknlx/nodelist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char USAGE[] =
    "usage: mknlx [-o FILE] NODELIST...\n"
    "       mknlx --list [FILE]\n"
    "\n"
    "Compile FidoNet nodelists (text format) into the binary index that\n"
    "nodechk reads.  Zones are written in increasing order; a bad line is\n"
    "reported as FILE:LINE and left out.  The old index is replaced\n"
    "atomically, and kept when nothing can be written.\n"
    "\n"
    "  -o FILE     write the index to FILE (default NODELIST.NLX)\n"
    "  --list      print every node that the index FILE (default\n"
    "              NODELIST.NLX) lists, one zone:net/node a line\n"
    "  -h, --help  print this text\n"
    "\n"
    "Exit status: 0 index written, 2 written with lines skipped,\n"
    "1 nothing written.\n";

constexpr char DEFAULT_INDEX[] = "NODELIST.NLX";

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOTHING_WRITTEN = 1;
constexpr int EXIT_LINES_SKIPPED = 2;

enum class command { compile, list, help, usage_error };

struct options {
  const char* output = nullptr;    // -o FILE
  std::vector<const char*> files;  // nodelists, or the index for --list
};

void usage_error(const char* message) {
  if (message != nullptr)
    std::fprintf(stderr, "mknlx: %s\n", message);
  std::fputs(USAGE, stderr);
}

// Options may stand anywhere before "--"; "-" alone is a file name.
command parse_args(int argc, char** argv, options* opts) {
  bool list = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      opts->files.push_back(argv[i]);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      return command::help;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "-o") {
      if (i + 1 == argc) {
        usage_error("option -o needs a file name");
        return command::usage_error;
      }
      opts->output = argv[++i];
    } else if (arg.starts_with("-o")) {
      opts->output = argv[i] + 2;
    } else {
      const std::string message = "unknown option " + std::string(arg);
      usage_error(message.c_str());
      return command::usage_error;
    }
  }
  if (list) {
    if (opts->output != nullptr) {
      usage_error("-o does not go with --list");
      return command::usage_error;
    }
    if (opts->files.size() > 1) {
      usage_error("--list reads one index file");
      return command::usage_error;
    }
    return command::list;
  }
  if (opts->files.empty()) {
    usage_error(argc > 1 ? "no nodelist given" : nullptr);
    return command::usage_error;
  }
  return command::compile;
}

// Closes a stdio stream when its scope ends.
struct file_closer {
  std::FILE* file;
  ~file_closer() {
    if (file != nullptr)
      std::fclose(file);
  }
};

// Reads a whole file into *text; says why not on standard error.
bool read_whole_file(const char* path, std::string* text) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "mknlx: cannot open %s: %s (no index written)\n", path,
                 std::strerror(errno));
    return false;
  }
  file_closer closer{file};
  char buffer[8192];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text->append(buffer, got);
  if (std::ferror(file)) {
    std::fprintf(stderr, "mknlx: cannot read %s: %s (no index written)\n", path,
                 std::strerror(errno));
    return false;
  }
  return true;
}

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
// its files 0600, which would lock other users out of the index.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// After the rename the directory entry itself has to reach the disk.  A
// failure here leaves a complete index in place, so it is not reported.
void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

void report_write_failure(const char* path) {
  std::fprintf(stderr, "mknlx: cannot write %s: %s (no index written)\n", path,
               std::strerror(errno));
}

// Writes the index into a temporary file in the output's directory, syncs
// it and renames it over path.  On any failure the temporary file is
// removed and whatever was at path stays as it was.
bool write_index_atomically(const char* path, std::string_view bytes) {
  const std::string_view target = path;
  const std::size_t slash = target.rfind('/');
  const std::string dir(target.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
  const std::string_view base = target.substr(dir.size());
  std::string temp = dir + "." + std::string(base) + ".XXXXXX";

  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    std::fprintf(stderr, "mknlx: cannot create a temporary file for %s: %s (no index written)\n",
                 path, std::strerror(errno));
    return false;
  }
  const bool written =
      write_all(fd, bytes) && ::fchmod(fd, new_file_mode()) == 0 && ::fsync(fd) == 0;
  const int saved_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    if (!written)
      errno = saved_errno;
    report_write_failure(path);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path) != 0) {
    report_write_failure(path);
    ::unlink(temp.c_str());
    return false;
  }
  sync_directory(dir);
  return true;
}

std::string counted(unsigned long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void print_summary(const char* path, const nodelist_index* index) {
  const std::string summary = counted(index->zones, "zone", "zones") + ", " +
                              counted(index->nets, "net", "nets") + ", " +
                              counted(index->nodes, "node", "nodes") + ", " +
                              counted(index->skipped.size(), "line skipped", "lines skipped");
  std::fprintf(stderr, "mknlx: wrote %s: %s\n", path, summary.c_str());
}

int compile_files(const options* opts) {
  const char* output = opts->output != nullptr ? opts->output : DEFAULT_INDEX;
  nodelist_index index;
  for (const char* file : opts->files) {
    std::string text;
    if (!read_whole_file(file, &text))
      return EXIT_NOTHING_WRITTEN;
    const std::size_t reported = index.skipped.size();
    compile_nodelist(file, text, &index);
    for (std::size_t i = reported; i < index.skipped.size(); ++i)
      std::fprintf(stderr, "%s\n", index.skipped[i].message.c_str());
  }
  if (!write_index_atomically(output, index_file_bytes(ordered_index_words(&index))))
    return EXIT_NOTHING_WRITTEN;
  print_summary(output, &index);
  return index.skipped.empty() ? EXIT_WRITTEN : EXIT_LINES_SKIPPED;
}

// What the end of an index that the lookup stops short of reading means.
const char* index_end_note(index_end end) {
  switch (end) {
    case index_end::clean:
      return nullptr;
    case index_end::odd_byte:
      return "a stray byte at the end, not part of any entry";
    case index_end::zone_marker_without_number:
      return "ends with a zone marker without its number";
    case index_end::net_marker_without_number:
      return "ends with a net marker without its number";
  }
  return nullptr;
}

int list_index(const options* opts) {
  const char* path = opts->files.empty() ? DEFAULT_INDEX : opts->files.front();
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "mknlx: cannot open %s: %s\n", path, std::strerror(errno));
    return EXIT_NOTHING_WRITTEN;
  }
  std::string bytes;
  {
    file_closer closer{file};
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes.append(buffer, got);
    if (std::ferror(file)) {
      std::fprintf(stderr, "mknlx: cannot read %s: %s\n", path, std::strerror(errno));
      return EXIT_NOTHING_WRITTEN;
    }
  }
  std::vector<listed_node> nodes;
  const char* note = index_end_note(list_index_nodes(bytes, &nodes));
  for (const listed_node& n : nodes)
    std::printf("%u:%u/%u\n", unsigned{n.zone}, unsigned{n.net}, unsigned{n.node});
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "mknlx: cannot write the listing: %s\n", std::strerror(errno));
    return EXIT_NOTHING_WRITTEN;
  }
  if (note != nullptr)
    std::fprintf(stderr, "mknlx: %s: %s\n", path, note);
  return EXIT_WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
  options opts;
  switch (parse_args(argc, argv, &opts)) {
    case command::help:
      std::fputs(USAGE, stdout);
      return EXIT_WRITTEN;
    case command::usage_error:
      return EXIT_NOTHING_WRITTEN;
    case command::list:
      return list_index(&opts);
    case command::compile:
      return compile_files(&opts);
  }
  return EXIT_NOTHING_WRITTEN;
}
