// The fixture of the directory search tests: a fresh current directory,
// and the directory index forgotten before and after each test.
#ifndef HOST_DOS_DIR_TEST_SUPPORT_H
#define HOST_DOS_DIR_TEST_SUPPORT_H

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/dos_dir.h"
#include "tests/test_support.h"

class DirectorySearch : public testing::Test {
 protected:
  // The directory index belongs to the directory it was read from.
  void SetUp() override { dos_dir_forget(); }
  void TearDown() override { dos_dir_forget(); }

  std::set<std::string> all(const char* pattern,
                            dos_find_detail detail = dos_find_detail::name_and_size) {
    std::set<std::string> found;
    dos_find_record r;
    for (bool more = dos_find_first(pattern, &r, detail); more; more = dos_find_next(&r))
      found.insert(r.name);
    return found;
  }

  temp_cwd cwd_;
  const temp_dir& dir_ = cwd_.dir;
};

#endif
