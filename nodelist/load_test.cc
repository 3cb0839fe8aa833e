#include "nodelist/load.h"

#include <gtest/gtest.h>

#include "tests/test_lists.h"
#include "tests/test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string DAY_360 = ";A FidoNet Nodelist for Friday, December 26, 2025 -- Day number 360";
const std::string DAY_002 = ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002";
const std::string DAY_009 = ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009";

// The text of a loaded source, its pieces joined.
std::string joined(const text_pieces& text) {
  std::string all;
  for (std::string_view piece : text)
    all += piece;
  return all;
}

TEST(CheckCrc, MatchesFailsOrIsMalformed) {
  const std::string good = edition_text(DAY_002, "Zone,1\r\n");
  std::string bad = good;
  bad[bad.size() - 3] = '2';  // Zone,2: the body changed, not the CRC
  struct crc_case {
    std::string text;
    crc_check check;
  };
  const crc_case cases[] = {
      {good, crc_check::matches},
      {bad, crc_check::fails},
      {DAY_002 + " : 65536\r\nZone,1\r\n", crc_check::malformed},
      {DAY_002 + " : x\r\nZone,1\r\n", crc_check::malformed},
      {";A private list\r\nZone,1\r\n", crc_check::matches},  // no CRC to check
      {"", crc_check::matches},
  };
  for (const crc_case& c : cases) {
    std::uint16_t stated = 0;
    std::uint16_t computed = 0;
    EXPECT_EQ(check_crc({c.text}, &stated, &computed), c.check) << c.text;
  }
}

// One LIST as mknlx takes it: a file, or a base name's newest edition with
// or without the diffs beside it; its CRC checked unless no_crc.
TEST(LoadOneList, FilesBaseNamesDiffsAndCrcs) {
  temp_dir tmp;
  const std::string dir = tmp.file("gw");
  fs::create_directory(dir);
  const std::string e360 = edition_text(DAY_360, "Zone,1\r\n,1\r\n");
  const std::string e002 = edition_text(DAY_002, "Zone,1\r\n,2\r\n");
  const std::string e009 = edition_text(DAY_009, "Zone,1\r\n,3\r\n");
  write_file(dir + "/NODELIST.360", e360);
  const std::string diff002 = e360.substr(0, e360.find('\n') + 1) + "D3\r\nA3\r\n" +
                              e002.substr(0, e002.size() - 1) + "\x1A";
  write_file(dir + "/NODEDIFF.002", diff002);
  write_file(dir + "/local.txt", ";x\r\nZone,2\r\n");
  std::string bad = e009;
  bad[bad.size() - 3] = '4';
  write_file(dir + "/BAD.009", bad);

  const std::string base = (dir + "/NODELIST");
  struct load_case {
    std::string list;
    list_policy policy;
    bool ok;
    std::string text;         // on success
    std::string new_edition;  // on success
    std::string error_part;   // on failure
  };
  list_policy plain;
  plain.program = "mknlx";
  list_policy as_is = plain;
  as_is.apply_diffs = false;
  list_policy no_crc = plain;
  no_crc.no_crc = true;
  const load_case cases[] = {
      {(dir + "/local.txt"), plain, true, ";x\r\nZone,2\r\n", "", ""},
      {base, plain, true, e002.substr(0, e002.size() - 1), (dir + "/NODELIST.002"), ""},
      {base, as_is, true, e360, "", ""},
      {(dir + "/BAD.009"), plain, false, "", "", "CRC mismatch"},
      {(dir + "/BAD.009"), no_crc, true, bad, "", ""},
      {(dir + "/BAD"), plain, false, "", "", "CRC mismatch"},
      {(dir + "/NONE"), plain, false, "", "", "no such file, and no edition NONE.nnn"},
  };
  for (const load_case& c : cases) {
    list_source source;
    std::vector<std::string> notes;
    std::string error;
    EXPECT_EQ(load_one_list(c.list.c_str(), &c.policy, &source, &notes, &error), c.ok)
        << c.list << ": " << error;
    if (c.ok) {
      EXPECT_EQ(joined(source.text), c.text) << c.list;
      EXPECT_EQ(source.new_edition, c.new_edition) << c.list;
    } else {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    }
  }
}

}  // namespace
