// Files of the current directory, opened the way the DOS tools opened them.
//
// Both tools only read.  Every open here is non-blocking and accepts
// regular files only, so a FIFO or a device that carries a spool or index
// name can never hang a run.  Files are read as bytes, never translated.
#ifndef HOST_DOS_FILE_H
#define HOST_DOS_FILE_H

#include <cstddef>
#include <cstdint>

// A file opened for reading its raw bytes, closed when the record goes out
// of scope.  The handle belongs to the host layer; -1 when none is open.
struct dos_binary_file {
  std::intptr_t handle = -1;
  bool read_failed = false;  // the last read failed: not the end of the file

  dos_binary_file() = default;
  dos_binary_file(const dos_binary_file&) = delete;
  dos_binary_file& operator=(const dos_binary_file&) = delete;
  ~dos_binary_file();
};

// Opens a file of the current directory by its DOS name for reading.  DOS
// names ignore case: when no entry has exactly that name, the first entry
// whose name equals it without regard to case is used (a file written by
// a Unix tool in lower case).  Anything that is not a regular file counts
// as not openable.  Other programs may read, write, rename or delete the
// file while it is open.  A name with a directory in it is opened as the
// path it is (without the case rule).
bool open_dos_binary(const char* dos_name, dos_binary_file* file);

// Reads up to size bytes into buffer; returns the count read, 0 at the end
// of the file and on a read error (which sets file->read_failed).
std::size_t read_dos_binary(dos_binary_file* file, void* buffer, std::size_t size);

// Goes back to the first byte of the file.
bool rewind_dos_binary(dos_binary_file* file);

void close_dos_binary(dos_binary_file* file);

// An execute file opened in the DOS sharing mode deny-read/write and read
// in DOS text mode.  On POSIX the sharing mode becomes an exclusive
// advisory lock (flock), held until the file is closed; on Windows it is
// Windows' own.
struct dos_text_file {
  std::intptr_t handle = -1;  // the host layer's; -1 when none is open
  // Why the last open failed, as the operator is to be told it ("Permission
  // denied"); nullptr after a successful open, and after a failure that is
  // no fault: another program holds the file (the sharing rule), or it has
  // gone or is no regular file any more.
  const char* failure = nullptr;
  bool modified_known = false;  // modified holds the time the open learnt
  std::int64_t modified = 0;
  std::uint32_t modified_ns = 0;  // the nanoseconds within that second
  bool ended = false;             // Ctrl-Z, end of file or a read error seen
  bool at_eof = false;            // the last read reached the end of the file
  std::size_t pos = 0;
  std::size_t len = 0;
  unsigned char buf[2048];

  dos_text_file() = default;
  dos_text_file(const dos_text_file&) = delete;
  dos_text_file& operator=(const dos_text_file&) = delete;
  ~dos_text_file();
};

// Opens the named file of the current directory.  False when it cannot be
// opened, is not a regular file, or another program holds it (locked, or
// open in a sharing mode that keeps us out); the record's failure then
// tells whether that is a fault to report.  Where the file system cannot
// lock, the file is opened all the same.
bool open_dos_text(const char* name, dos_text_file* file);

// Reads the next line as DOS text mode delivers it to fgets: carriage
// returns are dropped, a Ctrl-Z byte ends the file, and at most size - 1
// characters are taken, up to and including the next newline.  The line is
// NUL-terminated.  Returns the number of characters stored, 0 at the end
// of the file.  A read error counts as the end of the file.
std::size_t read_dos_line(dos_text_file* file, char* line, std::size_t size);

// The open file's modification time (for an execute file: when the job
// was queued), in seconds since 1970-01-01 UTC, and, unless nanoseconds is
// null, the nanoseconds within that second (as finely as the file system
// keeps them: 100 ns on NTFS, 2 s on FAT).  False when the host cannot
// tell.
bool dos_text_modified(dos_text_file* file, std::int64_t* seconds,
                       std::uint32_t* nanoseconds = nullptr);

// Closes the file (and so drops its lock); the record can be reused.
void close_dos_text(dos_text_file* file);

#endif
