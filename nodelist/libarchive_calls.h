// The functions of libarchive that mknlx calls, in one table: on Linux
// libarchive is opened when the first packed list is met, not when the
// program starts (with the libraries it needs, libxml2, ICU and the
// compressors, it takes longer to load than nodeinfo takes to answer from
// a plain nodelist); the Windows build links a static libarchive in and
// the table holds its functions themselves.  The build takes one of
// libarchive_calls-loaded.cc and libarchive_calls-linked.cc.
#ifndef NODELIST_LIBARCHIVE_CALLS_H
#define NODELIST_LIBARCHIVE_CALLS_H

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <string>

// The archive formats read, but none that is itself text: mtree would
// take a compressed nodelist whose first line is "Zone,1" for a file list
// of its own ("Can't parse line 1").
constexpr const char* LIBARCHIVE_FORMAT_READERS[] = {
    "archive_read_support_format_7zip",    "archive_read_support_format_ar",
    "archive_read_support_format_cab",     "archive_read_support_format_cpio",
    "archive_read_support_format_iso9660", "archive_read_support_format_lha",
    "archive_read_support_format_rar",     "archive_read_support_format_rar5",
    "archive_read_support_format_tar",     "archive_read_support_format_xar",
    "archive_read_support_format_zip",
};
constexpr std::size_t LIBARCHIVE_FORMATS = std::size(LIBARCHIVE_FORMAT_READERS);

struct libarchive_calls {
  decltype(&archive_read_support_format_zip) support_format[LIBARCHIVE_FORMATS];
  decltype(&archive_read_new) read_new;
  decltype(&archive_read_free) read_free;
  decltype(&archive_error_string) error_string;
  decltype(&archive_read_support_filter_all) support_filter_all;
  decltype(&archive_read_support_format_raw) support_format_raw;
  decltype(&archive_read_open_memory) open_memory;
  decltype(&archive_read_next_header) next_header;
  decltype(&archive_entry_filetype) entry_filetype;
  decltype(&archive_entry_pathname) entry_pathname;
  decltype(&archive_entry_size_is_set) entry_size_is_set;
  decltype(&archive_entry_size) entry_size;
  decltype(&archive_read_data) read_data;
  // What the library was built with, for --version.
  decltype(&archive_version_details) version_details;
  decltype(&archive_zlib_version) zlib_version;
  decltype(&archive_bzlib_version) bzlib_version;
  decltype(&archive_liblzma_version) liblzma_version;
  decltype(&archive_libzstd_version) libzstd_version;
};

// libarchive's functions; nullptr, with *error set, when the library
// cannot be loaded or lacks one of them.
const libarchive_calls* libarchive(std::string* error);

#endif
