// Unpacking through libarchive: zip, RAR, 7-Zip, LHA, and gzip, bzip2,
// xz and zstd files of no archive format.
//
// libarchive is opened when the first packed list is met, not when the
// program starts: with the libraries it needs (libxml2, ICU, the
// compressors) it takes longer to load than nodeinfo takes to answer from
// a plain nodelist.  Its header gives the functions' types.
#include "mknlx/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <iterator>
#include <memory>

#include "host/shared_library.h"

namespace {

// The archive formats read, but none that is itself text: mtree would
// take a compressed nodelist whose first line is "Zone,1" for a file list
// of its own ("Can't parse line 1").
constexpr const char* FORMAT_READERS[] = {
    "archive_read_support_format_7zip",    "archive_read_support_format_ar",
    "archive_read_support_format_cab",     "archive_read_support_format_cpio",
    "archive_read_support_format_iso9660", "archive_read_support_format_lha",
    "archive_read_support_format_rar",     "archive_read_support_format_rar5",
    "archive_read_support_format_tar",     "archive_read_support_format_xar",
    "archive_read_support_format_zip",
};

// The functions of libarchive that unpacking calls.
struct libarchive_calls {
  decltype(&archive_read_support_format_zip) support_format[std::size(FORMAT_READERS)];
  decltype(&archive_read_new) read_new;
  decltype(&archive_read_free) read_free;
  decltype(&archive_error_string) error_string;
  decltype(&archive_read_support_filter_all) support_filter_all;
  decltype(&archive_read_support_format_raw) support_format_raw;
  decltype(&archive_read_open_memory) open_memory;
  decltype(&archive_read_next_header) next_header;
  decltype(&archive_entry_filetype) entry_filetype;
  decltype(&archive_entry_pathname) entry_pathname;
  decltype(&archive_read_data) read_data;
};

template <typename F>
bool take_function(void* library, const char* name, F* function, std::string* missing) {
  *function = reinterpret_cast<F>(shared_library_function(library, name));
  if (*function == nullptr && missing->empty())
    *missing = name;
  return *function != nullptr;
}

// libarchive, loaded on the first call; nullptr, with *error set, when it
// cannot be.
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
  for (std::size_t i = 0; i < std::size(FORMAT_READERS); ++i)
    take_function(library, FORMAT_READERS[i], &calls.support_format[i], &missing);
  take_function(library, "archive_read_support_format_raw", &calls.support_format_raw, &missing);
  take_function(library, "archive_read_open_memory", &calls.open_memory, &missing);
  take_function(library, "archive_read_next_header", &calls.next_header, &missing);
  take_function(library, "archive_entry_filetype", &calls.entry_filetype, &missing);
  take_function(library, "archive_entry_pathname", &calls.entry_pathname, &missing);
  take_function(library, "archive_read_data", &calls.read_data, &missing);
  if (!missing.empty()) {
    failure =
        "cannot use libarchive (" + std::string(GWT_LIBARCHIVE_NAME) + "): it has no " + missing;
    *error = failure;
    return nullptr;
  }
  loaded = true;
  return &calls;
}

struct archive_closer {
  const libarchive_calls* calls;
  void operator()(archive* a) const { calls->read_free(a); }
};

std::string reason(const libarchive_calls* calls, archive* a) {
  const char* text = calls->error_string(a);
  return text != nullptr ? text : "unknown error";
}

}  // namespace

unpack_result unpack_archive(std::string_view name, std::string* bytes, std::string* error) {
  std::string why;
  const libarchive_calls* la = libarchive(&why);
  if (la == nullptr) {
    *error = std::string(name) + ": " + why;
    return unpack_result::failed;
  }
  const std::unique_ptr<archive, archive_closer> a(la->read_new(), archive_closer{la});
  la->support_filter_all(a.get());
  for (const auto support : la->support_format)
    support(a.get());
  la->support_format_raw(a.get());  // a compressed file of no archive format
  if (la->open_memory(a.get(), bytes->data(), bytes->size()) != ARCHIVE_OK) {
    *error = std::string(name) + ": cannot read the archive: " + reason(la, a.get());
    return unpack_result::failed;
  }
  std::string content;
  std::string member;
  int files = 0;
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = la->next_header(a.get(), &entry)) == ARCHIVE_OK) {
    if (la->entry_filetype(entry) != AE_IFREG)
      continue;
    if (++files > 1) {
      const char* other = la->entry_pathname(entry);
      *error = std::string(name) + ": the archive holds more than one file (" + member + ", " +
               (other != nullptr ? other : "") + "), not one nodelist";
      return unpack_result::failed;
    }
    const char* path = la->entry_pathname(entry);
    member = path != nullptr ? path : "";
    char buffer[65536];
    la_ssize_t got = 0;
    while ((got = la->read_data(a.get(), buffer, sizeof buffer)) > 0) {
      content.append(buffer, static_cast<std::size_t>(got));
      if (content.size() > MAX_LIST_BYTES) {
        *error = std::string(name) + ": " + member + " unpacks to more than " +
                 std::to_string(MAX_LIST_BYTES >> 20) + " MiB";
        return unpack_result::failed;
      }
    }
    if (got < 0) {
      *error = std::string(name) + ": cannot unpack " + member + ": " + reason(la, a.get());
      return unpack_result::failed;
    }
  }
  if (status != ARCHIVE_EOF) {
    *error = std::string(name) + ": cannot read the archive: " + reason(la, a.get());
    return unpack_result::failed;
  }
  if (files == 0) {
    *error = std::string(name) + ": the archive holds no file";
    return unpack_result::failed;
  }
  *bytes = std::move(content);
  return unpack_result::unpacked;
}
