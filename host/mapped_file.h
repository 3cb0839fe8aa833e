// A whole file's bytes in memory for reading, without copying them where
// the host can map the file: a nodelist is megabytes, read once.
#ifndef HOST_MAPPED_FILE_H
#define HOST_MAPPED_FILE_H

#include <cstddef>
#include <string>
#include <string_view>

struct mapped_file {
  std::string_view bytes;   // the file's contents
  void* mapping = nullptr;  // the host's mapping, when the file is mapped
  std::size_t mapping_size = 0;
  std::string copy;  // the bytes read, when it could not be mapped

  mapped_file() = default;
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;
  ~mapped_file();
};

// Loads the file at path into *file: a regular file is mapped, anything
// else (a pipe, an empty file) read.  False, with *error set ("cannot open
// PATH: reason" or "cannot read PATH: reason"), when it cannot be had.
bool map_file(const char* path, mapped_file* file, std::string* error);

#endif
