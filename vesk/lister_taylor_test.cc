// The built vesk over execute files exactly as Taylor UUCP writes them
// (see testdata/taylor), on every host.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "vesk/lister_test_support.h"

namespace {

// Runs vesk on copies of the Taylor spool files in both directions and compares whole listings.
// Rows are held as multisets because directory order differs between hosts, yet an extra, absent
// or repeated row still fails.
TEST(VeskTaylorSpool, ListsTheJobsTaylorUucpWrites) {
  temp_dir spool;
  std::filesystem::copy(VESK_TESTDATA "/taylor", spool.path,
                        std::filesystem::copy_options::recursive);
  const run_result in = vesk(spool, {"in", "feedsite", "oursite"});
  EXPECT_EQ(rows_of(in.out), (std::multiset<std::string>{
                                 row("GD0001.D", 243, "rnews"),
                                 row("0A0002.D", 151, "rmail user@example.org"),
                                 missing_row("0N0003.D"),
                                 row("0N0006.D", 23, "cat part1 part2"),
                                 row("0N0009.D", 151, "cat - part2"),
                             }));
  // The outbound files get a spool of their own, with .Dat names expected instead of .D. The
  // recursive copy above also brought them in as a subdirectory, and the exact inbound comparison
  // shows that none of them is listed from there.
  temp_dir outbound;
  std::filesystem::copy(VESK_TESTDATA "/taylor/outbound", outbound.path);
  const run_result out = vesk(outbound, {"out", "feedsite", "oursite"});
  EXPECT_EQ(rows_of(out.out), (std::multiset<std::string>{
                                  row("GD0001.Dat", 243, "rnews"),
                                  row("0N0009.Dat", 151, "cat - part2"),
                              }));
}

}  // namespace
