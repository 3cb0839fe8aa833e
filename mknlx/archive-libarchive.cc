// Unpacking through libarchive: zip, RAR, 7-Zip, LHA, and gzip, bzip2,
// xz and zstd files of no archive format.
#include "mknlx/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <memory>

namespace {

struct archive_closer {
  void operator()(archive* a) const { archive_read_free(a); }
};

// The compressions that unpack_list tells by their first bytes, each with
// the function that names its library's version, or gives null where this
// libarchive was built without it.
struct compression {
  std::string_view name;
  const char* (*library_version)();
};
constexpr compression COMPRESSIONS[] = {
    {"gzip", archive_zlib_version},
    {"bzip2", archive_bzlib_version},
    {"xz", archive_liblzma_version},
    {"zstd", archive_libzstd_version},
};

std::string reason(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "unknown error";
}

}  // namespace

unpack_result unpack_archive(std::string_view name, std::string* bytes, std::string* error) {
  const std::unique_ptr<archive, archive_closer> a(archive_read_new());
  archive_read_support_filter_all(a.get());
  // The archive formats, but none that is itself text: mtree would take a
  // compressed nodelist whose first line is "Zone,1" for a file list of
  // its own ("Can't parse line 1").
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_ar(a.get());
  archive_read_support_format_cab(a.get());
  archive_read_support_format_cpio(a.get());
  archive_read_support_format_iso9660(a.get());
  archive_read_support_format_lha(a.get());
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  archive_read_support_format_tar(a.get());
  archive_read_support_format_xar(a.get());
  archive_read_support_format_zip(a.get());
  archive_read_support_format_raw(a.get());  // a compressed file of no archive format
  if (archive_read_open_memory(a.get(), bytes->data(), bytes->size()) != ARCHIVE_OK) {
    *error = std::string(name) + ": cannot read the archive: " + reason(a.get());
    return unpack_result::failed;
  }
  std::string content;
  std::string member;
  int files = 0;
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
    if (archive_entry_filetype(entry) != AE_IFREG)
      continue;
    if (++files > 1) {
      const char* other = archive_entry_pathname(entry);
      *error = std::string(name) + ": the archive holds more than one file (" + member + ", " +
               (other != nullptr ? other : "") + "), not one nodelist";
      return unpack_result::failed;
    }
    const char* path = archive_entry_pathname(entry);
    member = path != nullptr ? path : "";
    char buffer[65536];
    la_ssize_t got = 0;
    while ((got = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) {
      content.append(buffer, static_cast<std::size_t>(got));
      if (content.size() > MAX_LIST_BYTES) {
        *error = std::string(name) + ": " + member + " unpacks to more than " +
                 std::to_string(MAX_LIST_BYTES >> 20) + " MiB";
        return unpack_result::failed;
      }
    }
    if (got < 0) {
      *error = std::string(name) + ": cannot unpack " + member + ": " + reason(a.get());
      return unpack_result::failed;
    }
  }
  if (status != ARCHIVE_EOF) {
    *error = std::string(name) + ": cannot read the archive: " + reason(a.get());
    return unpack_result::failed;
  }
  if (files == 0) {
    *error = std::string(name) + ": the archive holds no file";
    return unpack_result::failed;
  }
  *bytes = std::move(content);
  return unpack_result::unpacked;
}

std::string archive_formats() {
  std::string text = "archives: zip, 7-Zip, RAR, LHA, tar; compressed files:";
  const char* separator = " ";
  for (const compression& c : COMPRESSIONS) {
    if (c.library_version() == nullptr)
      continue;
    text += separator;
    text += c.name;
    separator = ", ";
  }
  return text + " (" + archive_version_details() + ")";
}
