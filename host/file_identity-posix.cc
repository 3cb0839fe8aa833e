#include "host/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/path.h"

path_kind kind_of_path(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? path_kind::absent : path_kind::unknown;
  return S_ISREG(st.st_mode) ? path_kind::regular : path_kind::other;
}

bool is_symbolic_link(const char* path) {
  struct stat st {};
  return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool same_file(const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool modification_time(const char* path, long long* time) {
  struct stat st {};
  if (::stat(path, &st) != 0)
    return false;
  *time = static_cast<long long>(st.st_mtime);
  return true;
}

std::string written_path(const char* path) {
  // A loop of links is cut off where the host gives up on one (ELOOP).
  constexpr int MOST_LINKS = 40;
  std::string current = path;
  for (int hop = 0; hop < MOST_LINKS; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return current;
    char* resolved = ::realpath(current.c_str(), nullptr);
    if (resolved != nullptr) {
      std::string result = resolved;
      std::free(resolved);
      return result;
    }
    // A dangling link: the name it holds, from the link's directory.
    char link[4096];
    const ssize_t length = ::readlink(current.c_str(), link, sizeof link - 1);
    if (length <= 0)
      return current;
    const std::string_view name(link, static_cast<std::size_t>(length));
    const std::string_view here = current;
    current = name.front() == '/'
                  ? std::string(name)
                  : std::string(here.substr(0, path_directory_length(here))) + std::string(name);
  }
  return current;
}

bool same_destination(const char* a, const char* b) {
  const std::string final_a = written_path(a);
  const std::string final_b = written_path(b);
  if (same_file(final_a.c_str(), final_b.c_str()))
    return true;
  const std::string_view name_a = std::string_view(final_a).substr(path_directory_length(final_a));
  const std::string_view name_b = std::string_view(final_b).substr(path_directory_length(final_b));
  return name_a == name_b &&
         same_file(path_directory(final_a).c_str(), path_directory(final_b).c_str());
}
