// libarchive linked into the program (the Windows build's static
// library): the table holds its functions.
#include "nodelist/libarchive_calls.h"

namespace {

constexpr libarchive_calls LINKED = {
    {archive_read_support_format_7zip, archive_read_support_format_ar,
     archive_read_support_format_cab, archive_read_support_format_cpio,
     archive_read_support_format_iso9660, archive_read_support_format_lha,
     archive_read_support_format_rar, archive_read_support_format_rar5,
     archive_read_support_format_tar, archive_read_support_format_xar,
     archive_read_support_format_zip},
    archive_read_new,
    archive_read_free,
    archive_error_string,
    archive_read_support_filter_all,
    archive_read_support_format_raw,
    archive_read_open_memory,
    archive_read_next_header,
    archive_entry_filetype,
    archive_entry_pathname,
    archive_entry_size_is_set,
    archive_entry_size,
    archive_read_data,
    archive_version_details,
    archive_zlib_version,
    archive_bzlib_version,
    archive_liblzma_version,
    archive_libzstd_version,
};
static_assert(LIBARCHIVE_FORMATS == 11, "one function for each name in LIBARCHIVE_FORMAT_READERS");

}  // namespace

const libarchive_calls* libarchive(std::string* /*error*/) {
  return &LINKED;
}
