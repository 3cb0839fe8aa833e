#include "host/console.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// printf formatting is what the console offers; the format attribute on
// the declaration keeps every call checked.
void console_printf(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  char small[512];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  const auto size = static_cast<std::size_t>(length);
  if (size < sizeof small) {
    va_end(again);
    console_write(std::string_view(small, size));
    return;
  }
  // Only a very long argument (a program path, say) gets here.
  std::vector<char> large(size + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  console_write(std::string_view(large.data(), size));
}
