// Shared libraries opened while the program runs, not when it starts: a
// library that only some runs need (libarchive, for packed nodelists)
// costs nothing to the others, since it and the libraries it needs are
// not loaded before they are used.  POSIX only: the Windows build links
// what it needs in.
#ifndef HOST_SHARED_LIBRARY_H
#define HOST_SHARED_LIBRARY_H

#include <string>

// Opens the library of that name (its soname, "libarchive.so.13") for the
// rest of the run; nullptr, with *error set to why, when it
// cannot be loaded.
void* open_shared_library(const char* name, std::string* error);

// The address of the function of that name in the library, or nullptr.
void* shared_library_function(void* library, const char* name);

#endif
