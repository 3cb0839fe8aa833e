// Files that replace other files: the checks before the write, and the
// write itself, done so that a reader sees the old file or the new one,
// never half of one.
#ifndef HOST_ATOMIC_FILE_H
#define HOST_ATOMIC_FILE_H

#include <string>
#include <string_view>
#include <vector>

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

// True when the temporary file of a write to path can be made: the
// directory of written_path(path) exists, is a directory and (POSIX) may be
// written by this program.  False, with *error set as write_file_atomically
// would set it ("cannot create a temporary file for PATH: reason"), when
// it is not; a check before anything is written.
bool can_write_beside(const char* path, std::string* error);

// A write past the file size limit (ulimit -f) fails as any other write
// does (EFBIG), with a message and the temporary file removed, instead of
// ending the program with SIGXFSZ.  For the whole program: call it once
// before the first write.  Nothing to do on Windows.
void file_size_limit_fails_writes();

// The time the file at path was last modified, in seconds from a point
// that only the host knows (for comparing files); false when it cannot be
// looked at.
bool modification_time(const char* path, long long* time);

// How far a replaced file is pushed before write_file_atomically returns.
enum class durability {
  on_disk,   // flushed to the disk before the rename, and the directory after
  in_cache,  // left to the system's cache: for a file that can be made again
};

// Writes the pieces, one after another, into a temporary file beside path
// (".NAME.XXXXXX") and renames it over path, so a reader sees the old file
// or the new one, never part of one.  A path that is a symbolic link is
// followed to the file it names, and that file is replaced (the temporary
// file beside it), so the link stays a link; Windows replaces the path as
// given.  A new file gets the mode 0666 less the umask.  On any failure
// the temporary file is removed, whatever was at path stays as it was,
// and *error says why ("cannot write PATH: reason").
bool write_file_atomically(const char* path, const std::vector<std::string_view>& pieces,
                           durability how, std::string* error);

#ifndef _WIN32
// The flush to the disk that write_file_atomically calls on POSIX (fsync):
// on the temporary file before the rename, then on the directory, and
// only for durability::on_disk.  A test may put a recorder in its place.
extern int (*atomic_file_fsync)(int fd);
#endif

#endif
