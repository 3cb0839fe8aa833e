// Fixtures for the tests of mknlx: distribution nodelists with their CRC,
// archives made in memory by libarchive, and runs of the built mknlx.
#ifndef TESTS_TEST_LISTS_H
#define TESTS_TEST_LISTS_H

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_support.h"

// An edition as the network publishes it: first_line, then " : " and the
// CRC of the body (five digits), CR LF, the body and a Ctrl-Z.
std::string edition_text(std::string_view first_line, std::string_view body);

struct archive_member {
  std::string name;
  std::string bytes;
  std::size_t times = 1;  // the member holds bytes this many times over
};

// An archive in memory: format "zip", "7zip" (any libarchive format
// name), or "gzip" for one compressed file of no archive format
// (test_archives.cc, in builds with libarchive).
std::string packed(const std::vector<archive_member>& members, std::string_view format);

// Runs the built mknlx with args in work_dir; its output is caught outside
// work_dir, so that the directory holds only what mknlx leaves there.
run_result run_mknlx(const std::filesystem::path& work_dir, std::vector<std::string> args);

// The names in dir, sorted.
std::vector<std::string> dir_entries(const std::filesystem::path& dir);

#endif
