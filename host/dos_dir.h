// Directory search of the current directory, as DOS find-first/find-next.
//
// A search finds normal files only: regular files (a symbolic link counts
// as what it points to).  Names beginning with "." are this host's hidden
// files and are never found, nor are directories, FIFOs, sockets or
// devices.  Names compare as DOS compares them: without regard to case, the
// pattern's base and extension against the entry's, each split at its last
// ".", with "?" and "*" as wildcards.  Each search keeps its state in a
// record of its own, so a lookup can run inside a scan.
//
// The directory is read once, on the first search, and indexed by name, so
// a lookup by a plain name costs a hash probe and one stat however large
// the spool is.  Whether a found file is still there, and its size, is
// always asked of the file system at the time of the search.
#ifndef HOST_DOS_DIR_H
#define HOST_DOS_DIR_H

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t DOS_NAME_SIZE = 256;

// What a search reports of a found file.  A scan that uses only the names
// spares a stat per entry wherever the directory itself says that an entry
// is a regular file; the size is then left 0.
enum class dos_find_detail { name_and_size, name_only };

struct dos_find_record {
  char name[DOS_NAME_SIZE];  // the found entry's name as the directory has it
  std::uint64_t size;        // the found file's size in bytes
  // Search state.
  char pattern[DOS_NAME_SIZE];
  std::size_t next;  // next directory position to try
  dos_find_detail detail;
};

// Starts a search.  True, with name and size filled, when a file matches.
// A pattern that contains "/" (on Windows also "\" or the ":" of a drive)
// finds nothing: searches stay in the current directory.
bool dos_find_first(const char* pattern, dos_find_record* record,
                    dos_find_detail detail = dos_find_detail::name_and_size);

// Continues the search started by dos_find_first on the same record.
bool dos_find_next(dos_find_record* record);

// Whether an entry name matches a pattern the way DOS compares them (see
// above): the whole name equal without regard to case, or base and
// extension matching the pattern's as DOS's 8.3 fields do, the pattern's
// base cut to 8 characters and its extension to 3.
bool dos_name_matches(std::string_view pattern, std::string_view name);

// Reads the current directory now, unless a search has read it already
// (searches read it on first use otherwise).  Returns nullptr, or, when the
// directory could not be read whole (no permission to read it, an I/O
// error), the reason as the operator is to be told it; searches then find
// only the entries read before the failure.
const char* dos_dir_read();

// Drops the directory index, so that the next search reads the current
// directory again (after a change of directory).
void dos_dir_forget();

#endif
