#include "host/dir_list.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Closes the directory stream when its scope ends.
struct dir_closer {
  DIR* dir;
  ~dir_closer() { ::closedir(dir); }
};

}  // namespace

bool list_directory(const std::string& dir, std::vector<std::string>* names, std::string* error) {
  const char* path = dir.empty() ? "." : dir.c_str();
  DIR* stream = ::opendir(path);
  if (stream == nullptr) {
    *error = std::string("cannot read directory ") + path + ": " + std::strerror(errno);
    return false;
  }
  dir_closer closer{stream};
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr)
      break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..")
      names->emplace_back(name);
  }
  if (errno != 0) {
    *error = std::string("cannot read directory ") + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
