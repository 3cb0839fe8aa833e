// Files that replace other files: the check that the write can be made,
// and the write itself, done so that a reader sees the old file or the new
// one, never half of one.  What a path names and which file it is are in
// host/file_identity.h.
#ifndef HOST_ATOMIC_FILE_H
#define HOST_ATOMIC_FILE_H

#include <string>
#include <string_view>
#include <vector>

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
