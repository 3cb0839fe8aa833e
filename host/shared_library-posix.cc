// Shared libraries on POSIX: dlopen and dlsym.
#include "host/shared_library.h"

#include <dlfcn.h>

void* open_shared_library(const char* name, std::string* error) {
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the open
  // instead of a later call.
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : name;
  }
  return library;
}

void* shared_library_function(void* library, const char* name) {
  return dlsym(library, name);
}
