// Helpers for the tests that run the built vesk in a spool directory: the
// header and rows as it prints them, and one run.  Its standard output and
// error are the C run time's text streams, so a line ends CR LF on
// Windows, as on DOS, and LF elsewhere.
#ifndef VESK_LISTER_TEST_SUPPORT_H
#define VESK_LISTER_TEST_SUPPORT_H

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/test_support.h"

#ifdef _WIN32
inline constexpr std::string_view LINE_END = "\r\n";
#else
inline constexpr std::string_view LINE_END = "\n";
#endif

// text, each "\n" of it the host's line end.
inline std::string with_line_ends(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += LINE_END;
    else
      out += c;
  }
  return out;
}

inline const std::vector<std::string> BOTH_NAMES = {"MYSITE=oursite", "MYFEED=feedsite"};
inline constexpr char NOT_FOUND[] = "Error finding file (either missing or settings are wrong)";
inline const std::string INBOUND_HEADER = with_line_ends(
    "Data File       Size Command                           *.X    (Inbound)\n"
    "---------------+----+--------------------------------------------------\n");
inline const std::string OUTBOUND_HEADER = with_line_ends(
    "Data File       Size Command                           *.XQT (Outbound)\n"
    "---------------+----+--------------------------------------------------\n");

// A data file's name in its 12 columns.
inline std::string padded(std::string name) {
  if (name.size() < 12)
    name.resize(12, ' ');
  return name;
}

// A row as the listing prints it.
inline std::string row(const std::string& name, unsigned long long size,
                       const std::string& command) {
  std::string size_text = std::to_string(size);
  if (size_text.size() < 7)
    size_text.insert(0, 7 - size_text.size(), ' ');
  return padded(name) + " " + size_text + " " + command + std::string(LINE_END);
}

inline std::string missing_row(const std::string& name) {
  return padded(name) + " " + NOT_FOUND + std::string(LINE_END);
}

// The rows of a listing, in any order (directory order is the host's).
inline std::multiset<std::string> rows_of(const std::string& listing) {
  std::multiset<std::string> rows;
  std::size_t start = listing.find('\n', listing.find('\n') + 1) + 1;  // past the header
  while (start < listing.size()) {
    const std::size_t end = listing.find('\n', start);
    rows.insert(listing.substr(start, end - start + 1));
    start = end + 1;
  }
  return rows;
}

// The built vesk with args, in spool, with env as its whole environment.
inline run_result vesk(const temp_dir& spool, std::vector<std::string> args,
                       std::vector<std::string> env = BOTH_NAMES) {
  args.insert(args.begin(), VESK_PATH);
  run_options options;
  options.cwd = spool.path;
  options.env = std::move(env);
  return run_program(args, options);
}

#endif
