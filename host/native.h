// The calls that each host platform provides to the portable part of the
// host layer.  The POSIX forms are in dos_file-posix.cc and dos_dir-posix.cc,
// the Windows forms in dos_file-win32.cc and dos_dir-win32.cc; CMake builds
// one set.  Only host/ includes this header: the tools see dos_file.h and
// dos_dir.h, which name no platform type.
#ifndef HOST_NATIVE_H
#define HOST_NATIVE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// An open file of the platform, as a number: a descriptor on POSIX, a
// HANDLE on Windows.  Neither platform ever gives out -1.
using native_file = std::intptr_t;
constexpr native_file NO_NATIVE_FILE = -1;

// How an open shares the file with other programs.  deny_read_write is
// the DOS sharing mode that keeps every other opener out while the file is
// open (on POSIX an exclusive flock, on Windows no sharing at all).
enum class native_share { deny_none, deny_read_write };

// How an open ended.
enum class native_outcome {
  opened,
  absent,      // no entry has that name
  not_a_file,  // the name is there but is no regular file (a directory, a device)
  in_use,      // another program holds the file in a sharing mode that excludes us
  failed,      // any other reason, in error
};

struct native_open_result {
  native_file file = NO_NATIVE_FILE;  // the open file when outcome is opened
  native_outcome outcome = native_outcome::failed;
  int error = 0;  // for failed: the reason as an errno value
  // The file's modification time in seconds since 1970-01-01 UTC and the
  // nanoseconds within that second, when the open learnt it on the way
  // (POSIX checks the open file with fstat); otherwise native_modified_time
  // asks for it.
  bool modified_known = false;
  std::int64_t modified = 0;
  std::uint32_t modified_ns = 0;
};

// Opens name, a path the platform resolves from the current directory,
// for reading.  Regular files only, and never waits: a FIFO or a device
// that carries the name is not a file, a file that another program holds
// is in use.  Reads leave the access time alone where the host allows it.
native_open_result native_open_for_reading(const char* name, native_share share);

// Reads up to size bytes into buffer: the count read, 0 at the end of the
// file, -1 on a read error.
std::ptrdiff_t native_read(native_file file, void* buffer, std::size_t size);

// Puts the file's read position back to its first byte.
bool native_rewind(native_file file);

void native_close(native_file file);

// The open file's modification time in seconds since 1970-01-01 UTC
// (earlier times negative) and the nanoseconds within that second, as
// finely as the file system keeps it.  False when the host cannot tell.
bool native_modified_time(native_file file, std::int64_t* seconds, std::uint32_t* nanoseconds);

// Hands every entry of the current directory that can be a normal file to
// visit, in directory order: on POSIX the entries whose names do not begin
// with "." (the hidden ones) and that the directory calls regular files,
// symbolic links or unknown; on Windows the entries that are neither
// directories, devices, hidden nor system files.  regular is true when the
// directory says the entry is a regular file, so that no look at the file
// itself is needed.  Returns 0, or the errno value of the failure when the
// directory could not be read whole (the entries read before it have been
// handed over).
using native_entry_visitor = void (*)(std::string_view name, bool regular, void* context);
int native_list_directory(native_entry_visitor visit, void* context);

// True when name is, right now, a normal file of the current directory
// (as above; a symbolic link counts as what it points to), with *size its
// size in bytes.
bool native_normal_file(const char* name, std::uint64_t* size);

#endif
