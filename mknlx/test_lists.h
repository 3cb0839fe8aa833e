// Fixtures for the tests of mknlx: distribution nodelists with their CRC,
// and archives made in memory by libarchive.
#ifndef MKNLX_TEST_LISTS_H
#define MKNLX_TEST_LISTS_H

#include <string>
#include <string_view>
#include <vector>

// An edition as the network publishes it: first_line, then " : " and the
// CRC of the body (five digits), CR LF, the body and a Ctrl-Z.
std::string edition_text(std::string_view first_line, std::string_view body);

struct archive_member {
  std::string name;
  std::string bytes;
};

// An archive in memory: format "zip", "7zip" (any libarchive format
// name), or "gzip" for one compressed file of no archive format
// (test_archives.cc, in builds with libarchive).
std::string packed(const std::vector<archive_member>& members, std::string_view format);

#endif
