// A build without libarchive (cmake -DGWT_ARCHIVES=OFF): packed nodelists
// are refused with a message that says so.
#include "nodelist/archive.h"

unpack_result unpack_archive(std::string_view name, std::string_view program, std::string* bytes,
                             std::string* error) {
  (void)bytes;
  *error = std::string(name) +
           ": a packed nodelist (zip, RAR, gzip, ...): archives are not supported in this build "
           "of " +
           std::string(program) + "; unpack it first";
  return unpack_result::unreadable;
}

std::string archive_formats() {
  return "archives: none (built without libarchive: packed nodelists are refused)";
}
