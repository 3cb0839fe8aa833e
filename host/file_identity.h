// What a path names and which file it is: the kind of file, links, two
// paths that name one file or one destination, the time of its last
// change.  For the checks before a file is read or replaced.
#ifndef HOST_FILE_IDENTITY_H
#define HOST_FILE_IDENTITY_H

#include <string>

// What a path names, as far as a program that replaces it needs to know.
enum class path_kind {
  absent,   // nothing of that name (the directory may still be missing)
  regular,  // a regular file (a symbolic link counts as what it points to)
  other,    // a directory, a device, a FIFO, a socket
  unknown,  // the host could not say (no permission to look, for one)
};

path_kind kind_of_path(const char* path);

// True when path itself is a symbolic link (on Windows any reparse point:
// a symbolic link or a junction), whether or not what it names exists.
bool is_symbolic_link(const char* path);

// True when both paths exist and name the same file (also through links).
bool same_file(const char* a, const char* b);

// The file that a write to path replaces.  On POSIX: path itself, or, when
// path is a symbolic link, the file its links lead to, followed to the end
// even where the last link dangles (then the name that link holds, taken
// from its directory).  On Windows: path as given (a link is replaced).
std::string written_path(const char* path);

// True when writing to path a and writing to path b would write one file:
// the same existing file, or the same name in the same directory once
// written_path is taken of each, names compared as the host compares them
// (POSIX: byte for byte; Windows: as Win32 makes them full paths, which
// drops a trailing dot or blank, and without regard to case).
bool same_destination(const char* a, const char* b);

// The time the file at path was last modified, in seconds from a point
// that only the host knows (for comparing files); false when it cannot be
// looked at.
bool modification_time(const char* path, long long* time);

#endif
