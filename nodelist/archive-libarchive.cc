// Unpacking through libarchive: zip, RAR, 7-Zip, LHA, and gzip, bzip2,
// xz and zstd files of no archive format.  Its functions are reached
// through one table (libarchive_calls.h), loaded or linked in.
#include "nodelist/archive.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "nodelist/libarchive_calls.h"

namespace {

struct archive_closer {
  const libarchive_calls* calls;
  void operator()(archive* a) const { calls->read_free(a); }
};

std::string reason(const libarchive_calls* calls, archive* a) {
  const char* text = calls->error_string(a);
  return text != nullptr ? text : "unknown error";
}

}  // namespace

unpack_result unpack_archive(std::string_view name, std::string_view program, std::string* bytes,
                             std::string* error) {
  (void)program;  // libarchive reads every packing it is given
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
    const std::string too_large = std::string(name) + ": " + member + " unpacks to more than " +
                                  std::to_string(MAX_LIST_BYTES >> 20) + " MiB";
    // The size the archive states: refused above the limit before a byte
    // is unpacked, else room for it made at once.  A size not stated (a
    // compressed file), or exceeded, is made room for as the bytes come,
    // never more than the limit: the list is never held above it.
    if (la->entry_size_is_set(entry) != 0) {
      const la_int64_t stated = la->entry_size(entry);
      if (stated > static_cast<la_int64_t>(MAX_LIST_BYTES)) {
        *error = too_large;
        return unpack_result::failed;
      }
      if (stated > 0)
        content.reserve(static_cast<std::size_t>(stated));
    }
    char buffer[65536];
    la_ssize_t got = 0;
    while ((got = la->read_data(a.get(), buffer, sizeof buffer)) > 0) {
      const auto size = static_cast<std::size_t>(got);
      if (size > MAX_LIST_BYTES - content.size()) {
        *error = too_large;
        return unpack_result::failed;
      }
      if (content.size() + size > content.capacity())
        content.reserve(
            std::min(MAX_LIST_BYTES, std::max(2 * content.capacity(), content.size() + size)));
      content.append(buffer, size);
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

std::string archive_formats() {
  std::string why;
  const libarchive_calls* la = libarchive(&why);
  if (la == nullptr)
    return "archives: none (" + why + ")";
  // The compressions that unpack_list tells by their first bytes, each
  // with the function that names its library's version, or gives null
  // where this libarchive was built without it.
  const struct {
    std::string_view name;
    const char* (*library_version)();
  } compressions[] = {
      {"gzip", la->zlib_version},
      {"bzip2", la->bzlib_version},
      {"xz", la->liblzma_version},
      {"zstd", la->libzstd_version},
  };
  std::string text = "archives: zip, 7-Zip, RAR, LHA, tar; compressed files:";
  const char* separator = " ";
  for (const auto& c : compressions) {
    if (c.library_version() == nullptr)
      continue;
    text += separator;
    text += c.name;
    separator = ", ";
  }
  return text + " (" + la->version_details() + ")";
}
