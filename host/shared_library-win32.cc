// Shared libraries on Windows: LoadLibrary and GetProcAddress.
#include "host/shared_library.h"

#include <windows.h>

#include <cstring>

void* open_shared_library(const char* name, std::string* error) {
  HMODULE library = LoadLibraryA(name);
  if (library == nullptr)
    *error =
        std::string(name) + ": cannot be loaded (error " + std::to_string(GetLastError()) + ")";
  return library;
}

void* shared_library_function(void* library, const char* name) {
  const FARPROC function = GetProcAddress(static_cast<HMODULE>(library), name);
  void* address = nullptr;
  // A function pointer has no static_cast to void*, so its bytes are copied; this stops the build
  // where the sizes differ. A null result from GetProcAddress comes out as nullptr.
  static_assert(sizeof address == sizeof function);
  std::memcpy(&address, &function, sizeof address);
  return address;
}
