// Archives for the tests of mknlx, made in memory by libarchive.
#include "tests/test_lists.h"

#include <archive.h>
#include <archive_entry.h>

std::string packed(const std::vector<archive_member>& members, std::string_view format) {
  archive* a = archive_write_new();
  if (format == "gzip") {
    archive_write_add_filter_gzip(a);
    archive_write_set_format_raw(a);
  } else {
    archive_write_set_format_by_name(a, std::string(format).c_str());
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t used = 0;
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const archive_member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(m.bytes.size() * m.times));
    archive_write_header(a, e);
    for (std::size_t i = 0; i < m.times; ++i)
      archive_write_data(a, m.bytes.data(), m.bytes.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buffer.data(), used);
}
