// Paths as the host writes them: where the directory part of a path ends.
// On POSIX a directory ends at "/"; on Windows at "/" or "\", and a drive
// letter's ":" ends one too ("C:NODELIST" is NODELIST in the current
// directory of drive C).
#ifndef HOST_PATH_H
#define HOST_PATH_H

#include <cstddef>
#include <string>
#include <string_view>

// The characters that end a path's directory part.
#ifdef _WIN32
constexpr std::string_view PATH_CHARACTERS = "/\\:";
#else
constexpr std::string_view PATH_CHARACTERS = "/";
#endif

// The length of path's directory part, its last separator included ("dir/"
// of "dir/NAME", "C:\FIDO\" of "C:\FIDO\NAME"); 0 for a bare name.
constexpr std::size_t path_directory_length(std::string_view path) {
  const std::size_t last = path.find_last_of(PATH_CHARACTERS);
  return last == std::string_view::npos ? 0 : last + 1;
}

// The directory part of a path as a name to open: "dir/" of "dir/NAME",
// "." for a bare name.
inline std::string path_directory(std::string_view path) {
  const std::size_t cut = path_directory_length(path);
  return cut == 0 ? std::string(".") : std::string(path.substr(0, cut));
}

// True when name is a bare name: no directory part, so in the current
// directory.
constexpr bool is_bare_name(std::string_view name) {
  return name.find_first_of(PATH_CHARACTERS) == std::string_view::npos;
}

#endif
