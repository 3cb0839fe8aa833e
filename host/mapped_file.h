// A whole file's bytes in memory for reading, without copying them where
// the host can map the file: a nodelist is megabytes, read once.
#ifndef HOST_MAPPED_FILE_H
#define HOST_MAPPED_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

struct mapped_file {
  std::string_view bytes;   // the file's contents
  void* mapping = nullptr;  // the host's mapping, when the file is mapped
  std::size_t mapping_size = 0;
  std::string copy;                                  // the bytes read, when it could not be mapped
  std::size_t limit = static_cast<std::size_t>(-1);  // the most bytes taken
  // Bring every page in when the file is mapped: for a text read in
  // several passes.  One pass, a window at a time, does better to let the
  // pages come in as it reaches them.
  bool populate = true;
  // Read a file that is not mapped (not a regular file, empty, or the
  // mapping failed: an address space limit, a file system that does not
  // map) into copy.  False: leave it unread, mapping nullptr and bytes
  // empty, for a caller that reads such a file its own way.
  bool read_whole = true;

  std::string path;  // the file's name, for the message of a fault in the mapping

  mapped_file() = default;
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;
  ~mapped_file();
};

// Loads the file at path into *file: a regular file is mapped, anything
// else (a pipe, an empty file) read, unless file->read_whole is false.
// The open never waits: a FIFO without a writer reads as empty.  False,
// with *error set ("cannot open PATH: reason", "cannot read PATH: reason"
// or "PATH: more than N MiB"), when it cannot be had or holds more than
// file->limit bytes.
bool map_file(const char* path, mapped_file* file, std::string* error);

// A mapped file that another program cuts short, or whose disk fails a
// read, faults where its missing bytes are read (SIGBUS on POSIX).  Once
// this is called, such a fault in a mapping that map_file made ends the
// program with "PROGRAM: cannot read PATH: the file was cut short, or its
// disk failed, while it was read" on standard error and status 1, as a
// failed read would, instead of killing it by the signal; any other fault
// keeps its default action.  For the whole program: call it once at the
// start of main.  (On Windows a file cannot be cut short while it is
// mapped; a failing disk stays the system's error.)
void report_mapped_file_faults(std::string_view program);

// Opens a regular file for reading piece by piece, without waiting: a
// FIFO, a device or a directory is refused ("PATH is not a regular
// file").  nullptr, with *error set, when it cannot be opened.
std::FILE* open_regular_file(const char* path, std::string* error);

#endif
