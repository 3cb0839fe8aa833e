#include "mknlx/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <memory>

namespace {

// Largest unpacked list taken: real nodelists are a few megabytes, so this
// only stops an archive that would unpack without end.
constexpr std::size_t MAX_UNPACKED = std::size_t{256} << 20;

constexpr std::string_view ARJ_MAGIC("\x60\xEA", 2);

// The first bytes of what libarchive reads.
constexpr std::string_view ARCHIVE_MAGIC[] = {
    std::string_view("PK\x03\x04", 4),          // zip
    std::string_view("PK\x05\x06", 4),          // empty zip
    std::string_view("Rar!\x1A\x07", 6),        // RAR 4 and 5
    std::string_view("7z\xBC\xAF\x27\x1C", 6),  // 7-Zip
    std::string_view("\x1F\x8B", 2),            // gzip
    std::string_view("BZh", 3),                 // bzip2
    std::string_view("\xFD"
                     "7zXZ\x00",
                     6),                      // xz
    std::string_view("\x28\xB5\x2F\xFD", 4),  // zstd
};

// ARC: a Ctrl-Z, then a method byte (1 to 0x1F, 0 ends the archive), then
// a 13-byte name.  A text whose Ctrl-Z comes first is empty, not this.
bool is_arc(std::string_view bytes) {
  if (bytes.size() < 29 || bytes[0] != '\x1A')
    return false;
  const auto method = static_cast<unsigned char>(bytes[1]);
  return method >= 1 && method <= 0x1F;
}

// LHA: "-lh?-" or "-lz?-" at offset 2.
bool is_lha(std::string_view bytes) {
  return bytes.size() > 7 && bytes[2] == '-' && bytes[3] == 'l' &&
         (bytes[4] == 'h' || bytes[4] == 'z') && bytes[6] == '-';
}

bool libarchive_reads(std::string_view bytes) {
  for (std::string_view magic : ARCHIVE_MAGIC)
    if (bytes.starts_with(magic))
      return true;
  return is_lha(bytes);
}

struct archive_closer {
  void operator()(archive* a) const { archive_read_free(a); }
};

std::string reason(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "unknown error";
}

}  // namespace

bool looks_packed(std::string_view head) {
  return is_arc(head) || head.starts_with(ARJ_MAGIC) || libarchive_reads(head);
}

unpack_result unpack_list(std::string_view name, std::string* bytes, std::string* error) {
  if (is_arc(*bytes)) {
    *error = std::string(name) +
             ": an ARC archive, which mknlx does not read; unpack it with nomarch "
             "(Debian package nomarch) or arc (package arc)";
    return unpack_result::unreadable;
  }
  if (bytes->starts_with(ARJ_MAGIC)) {
    *error = std::string(name) +
             ": an ARJ archive, which mknlx does not read; unpack it with arj "
             "(Debian package arj)";
    return unpack_result::unreadable;
  }
  if (!libarchive_reads(*bytes))
    return unpack_result::text;

  const std::unique_ptr<archive, archive_closer> a(archive_read_new());
  archive_read_support_filter_all(a.get());
  archive_read_support_format_all(a.get());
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
      if (content.size() > MAX_UNPACKED) {
        *error = std::string(name) + ": " + member + " unpacks to more than 256 MiB";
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
