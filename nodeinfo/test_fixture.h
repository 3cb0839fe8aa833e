// The fixture list of nodeinfo's tests (testdata/fixture.lst): Zone,
// Region, Host and Hub lines, Pvt, Hold and Down nodes, both point forms, a
// refused Host line and a refused node.
#ifndef NODEINFO_TEST_FIXTURE_H
#define NODEINFO_TEST_FIXTURE_H

#include <string>
#include <string_view>

#include "tests/test_support.h"

inline std::string fixture_path() {
  return std::string(NODEINFO_TESTDATA) + "/fixture.lst";
}

inline std::string fixture_list() {
  return read_file(fixture_path());
}

// The line number of the fixture's entry of the system (with blanks for
// its underscores), 0 when there is none.
inline unsigned long fixture_line_of(std::string_view system) {
  std::string name(system);
  for (char& c : name)
    if (c == ' ')
      c = '_';
  const std::string list = fixture_list();
  unsigned long line = 1;
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t end = list.find('\n', start);
    const std::string_view text =
        std::string_view(list).substr(start, end == std::string::npos ? end : end - start);
    const std::size_t at = text.find("," + name);
    const std::size_t after = at + name.size() + 1;
    if (at != std::string_view::npos &&
        (after == text.size() || text[after] == ',' || text[after] == '\r'))
      return line;
    if (end == std::string::npos)
      break;
    start = end + 1;
    ++line;
  }
  return 0;
}

#endif
