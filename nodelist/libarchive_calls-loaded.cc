// libarchive opened on the first call (host/shared_library), its
// functions looked up by name.
#include "nodelist/libarchive_calls.h"

#include "host/shared_library.h"

namespace {

template <typename F>
void take_function(void* library, const char* name, F* function, std::string* missing) {
  *function = reinterpret_cast<F>(shared_library_function(library, name));
  if (*function == nullptr && missing->empty())
    *missing = name;
}

}  // namespace

const libarchive_calls* libarchive(std::string* error) {
  static libarchive_calls calls;
  static bool loaded = false;
  static std::string failure;
  if (loaded)
    return &calls;
  if (!failure.empty()) {
    *error = failure;
    return nullptr;
  }
  std::string why;
  void* library = open_shared_library(GWT_LIBARCHIVE_NAME, &why);
  if (library == nullptr) {
    failure = "cannot load libarchive (" + std::string(GWT_LIBARCHIVE_NAME) + "): " + why;
    *error = failure;
    return nullptr;
  }
  std::string missing;
  take_function(library, "archive_read_new", &calls.read_new, &missing);
  take_function(library, "archive_read_free", &calls.read_free, &missing);
  take_function(library, "archive_error_string", &calls.error_string, &missing);
  take_function(library, "archive_read_support_filter_all", &calls.support_filter_all, &missing);
  for (std::size_t i = 0; i < LIBARCHIVE_FORMATS; ++i)
    take_function(library, LIBARCHIVE_FORMAT_READERS[i], &calls.support_format[i], &missing);
  take_function(library, "archive_read_support_format_raw", &calls.support_format_raw, &missing);
  take_function(library, "archive_read_open_memory", &calls.open_memory, &missing);
  take_function(library, "archive_read_next_header", &calls.next_header, &missing);
  take_function(library, "archive_entry_filetype", &calls.entry_filetype, &missing);
  take_function(library, "archive_entry_pathname", &calls.entry_pathname, &missing);
  take_function(library, "archive_entry_size_is_set", &calls.entry_size_is_set, &missing);
  take_function(library, "archive_entry_size", &calls.entry_size, &missing);
  take_function(library, "archive_read_data", &calls.read_data, &missing);
  take_function(library, "archive_version_details", &calls.version_details, &missing);
  take_function(library, "archive_zlib_version", &calls.zlib_version, &missing);
  take_function(library, "archive_bzlib_version", &calls.bzlib_version, &missing);
  take_function(library, "archive_liblzma_version", &calls.liblzma_version, &missing);
  take_function(library, "archive_libzstd_version", &calls.libzstd_version, &missing);
  if (!missing.empty()) {
    failure =
        "cannot use libarchive (" + std::string(GWT_LIBARCHIVE_NAME) + "): it has no " + missing;
    *error = failure;
    return nullptr;
  }
  loaded = true;
  return &calls;
}
