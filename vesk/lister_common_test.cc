// The built vesk as every host runs it: data files found by their DOS
// names in any case, and execute files exactly as Taylor UUCP writes them
// (see testdata/taylor).
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "vesk/lister_test_support.h"

namespace {

TEST(VeskJobs, FindsDataFilesByDosShortNamesAndByAnyCase) {
  temp_dir spool;
  write_file(spool.file("1.X"), "C rnews\nF D.fxxxxxxA1234\n");
  write_file(spool.file("0XXXXXXA.D"), "short");
  write_file(spool.file("2.x"), "C rmail\nI D.feedsitQ0002\n");
  write_file(spool.file("0q0002.d"), "lower");
  write_file(spool.file("3.X"), "C uucp\nF D.feedsitLONGNAMEOFAFILE\n");
  write_file(spool.file("0longnameofafile.d"), "long name");
  write_file(spool.file("4.XQT"), "C rmail joe\nF D.oursitA0001\n");
  write_file(spool.file("0A0001.DAT"), "hello");
  EXPECT_EQ(
      rows_of(vesk(spool, {"in"}).out),
      (std::multiset<std::string>{row("0XXXXXXA1234.D", 5, "rnews"), row("0Q0002.D", 5, "rmail"),
                                  row("0LONGNAMEOFAFILE.D", 9, "uucp")}));
  EXPECT_EQ(vesk(spool, {"out"}).out, OUTBOUND_HEADER + row("0A0001.Dat", 5, "rmail joe"));
}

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
  temp_dir outbound;
  std::filesystem::copy(VESK_TESTDATA "/taylor/outbound", outbound.path);
  const run_result out = vesk(outbound, {"out", "feedsite", "oursite"});
  EXPECT_EQ(rows_of(out.out), (std::multiset<std::string>{
                                  row("GD0001.Dat", 243, "rnews"),
                                  row("0N0009.Dat", 151, "cat - part2"),
                              }));
}

}  // namespace
