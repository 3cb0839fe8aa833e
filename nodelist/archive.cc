#include "nodelist/archive.h"

#include <cstddef>

namespace {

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

// tar (POSIX ustar, pax, GNU): "ustar" at offset 257 of its first header.
bool is_tar(std::string_view bytes) {
  constexpr std::size_t MAGIC_AT = 257;
  return bytes.size() >= 512 && bytes.substr(MAGIC_AT, 5) == "ustar";
}

bool libarchive_reads(std::string_view bytes) {
  for (std::string_view magic : ARCHIVE_MAGIC)
    if (bytes.starts_with(magic))
      return true;
  return is_lha(bytes) || is_tar(bytes);
}

}  // namespace

bool looks_packed(std::string_view head) {
  return is_arc(head) || head.starts_with(ARJ_MAGIC) || libarchive_reads(head);
}

unpack_result unpack_list(std::string_view name, std::string_view program, std::string* bytes,
                          std::string* error) {
  if (is_arc(*bytes)) {
    *error = std::string(name) + ": an ARC archive, which " + std::string(program) +
             " does not read; unpack it with nomarch "
             "(Debian package nomarch) or arc (package arc)";
    return unpack_result::unreadable;
  }
  if (bytes->starts_with(ARJ_MAGIC)) {
    *error = std::string(name) + ": an ARJ archive, which " + std::string(program) +
             " does not read; unpack it with arj "
             "(Debian package arj)";
    return unpack_result::unreadable;
  }
  if (!libarchive_reads(*bytes))
    return unpack_result::text;
  return unpack_archive(name, program, bytes, error);
}
