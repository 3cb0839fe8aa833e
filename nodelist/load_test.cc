#include "nodelist/load.h"

#include <gtest/gtest.h>

#include "nodelist/edition.h"
#include "tests/test_lists.h"
#include "tests/test_support.h"

#include <deque>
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
      {DAY_002 + " : 000001\r\nZone,1\r\n", crc_check::malformed},  // more than five digits
      {";A private list\r\nZone,1\r\n", crc_check::matches},        // no CRC to check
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

// A diff from old to the edition new: every line of old out, every line
// of new in.
std::string diff_to(const std::string& old_edition, const std::string& new_text) {
  std::size_t lines = 0;
  for (char c : new_text)
    lines += c == '\n' ? 1 : 0;
  std::size_t old_lines = 0;
  for (char c : old_edition)
    old_lines += c == '\n' ? 1 : 0;
  return old_edition.substr(0, old_edition.find('\n') + 1) + "D" + std::to_string(old_lines) +
         "\r\nA" + std::to_string(lines) + "\r\n" + new_text + "\x1A";
}

// The base name's newest edition brought up to date by a nodediff beside
// it, for each kind of edition the diff makes: its CRC checked (or not,
// with no_crc) as any list's, the new edition named by the day of its
// first line, the files it was made from kept for the guards of -o.
TEST(LoadOneList, TheEditionThatANodediffMakes) {
  const std::string e002 = edition_text(DAY_002, "Zone,1\r\n,2\r\n");
  const std::string body = "Zone,1\r\n,3\r\n";
  std::string fails = edition_text(DAY_009, body);
  fails[fails.size() - 4] = '4';  // ,3 made ,4: the body changed, not the CRC
  const std::string fails_values =
      "fails its CRC (" + std::to_string(std::stoi(fails.substr(fails.find('\r') - 5, 5))) +
      " in its first line, " + std::to_string(nodelist_crc(fails)) + " computed)";
  const std::string day_016 = ";A FidoNet Nodelist for Friday, January 16, 2026 -- Day number 016";
  const std::string unread_note =
      "NODELIST.016: the CRC in its first line cannot be read (it should end \"Day number nnn : "
      "ddddd\"); not checked";
  struct diff_case {
    std::string made;  // the edition the diff makes, without its Ctrl-Z
    bool no_crc;
    bool ok;
    std::string new_edition;  // on success
    std::vector<std::string> notes;
    bool unchecked;
    std::string error_part;  // on failure
  };
  const std::vector<diff_case> cases = {
      {edition_text(day_016, body), false, true, "NODELIST.016", {}, false, ""},
      {fails, false, false, "", {}, false, fails_values},
      {fails,
       true,
       true,
       "NODELIST.009",
       {"NODEDIFF.009: the edition it makes from NODELIST.002 fails its CRC ("},
       true,
       ""},
      {";A list without a date\r\n" + body,
       false,
       false,
       "",
       {},
       false,
       "NODEDIFF.009: the edition it makes has no publication date in its first line"},
      {DAY_009 + " : 7x\r\n" + body,
       false,
       false,
       "",
       {},
       false,
       "NODEDIFF.009: the edition it makes from NODELIST.002 has a malformed CRC in its first "
       "line; nothing of it is written"},
      {DAY_009 + " : 7x\r\n" + body,
       true,
       true,
       "NODELIST.009",
       {"NODEDIFF.009: the edition it makes from NODELIST.002 has a malformed CRC in its first "
        "line; compiled (--no-crc) but not written as an edition"},
       true,
       ""},
      {day_016 + "\r\n" + body, false, true, "NODELIST.016", {unread_note}, false, ""},
      {day_016 + "\r\n" + body, true, true, "NODELIST.016", {}, false, ""},
  };
  for (const diff_case& c : cases) {
    temp_cwd cwd;
    write_file("NODELIST.002", e002);
    std::string made = c.made;
    if (made.ends_with('\x1A'))
      made.pop_back();
    write_file("NODEDIFF.009", diff_to(e002, made));
    list_policy policy;
    policy.no_crc = c.no_crc;
    list_source source;
    std::vector<std::string> notes;
    std::string error;
    const bool ok = load_one_list("NODELIST", &policy, &source, &notes, &error);
    EXPECT_EQ(ok, c.ok) << c.made << "\n" << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(joined(source.text), made);
    EXPECT_EQ(source.new_edition, c.new_edition);
    EXPECT_EQ(source.name, c.new_edition);
    EXPECT_EQ(source.inputs, (std::vector<std::string>{"NODELIST.002", "NODEDIFF.009"}));
    EXPECT_EQ(source.unchecked, c.unchecked) << c.made;
    EXPECT_EQ(source.warned, !c.notes.empty() && !c.unchecked) << c.made;
    ASSERT_EQ(notes.size(), c.notes.size()) << c.made;
    for (std::size_t i = 0; i < notes.size(); ++i)
      EXPECT_TRUE(notes[i].starts_with(c.notes[i])) << notes[i];
  }
  // A diff whose result is the edition it applies to is applied once.
  temp_cwd cwd;
  write_file("NODELIST.002", e002);
  write_file("NODEDIFF.009", diff_to(e002, e002.substr(0, e002.size() - 1)));
  list_policy policy;
  list_source source;
  std::vector<std::string> notes;
  std::string error;
  EXPECT_TRUE(load_one_list("NODELIST", &policy, &source, &notes, &error)) << error;
  EXPECT_EQ(source.inputs, (std::vector<std::string>{"NODELIST.002", "NODEDIFF.009"}));
}

// Lists named as files: a nodediff beside an edition named alone that
// fits it is said, unless its result is on hand already or has no date,
// and never beside a file that is no edition; --diff goes with editions
// named together, which stand for their base name.
TEST(LoadSources, DiffsBesideListsNamedAsFiles) {
  const std::string e002 = edition_text(DAY_002, "Zone,1\r\n,2\r\n");
  const std::string e009 = edition_text(DAY_009, "Zone,1\r\n,3\r\n");
  const std::string fits =
      "NODEDIFF.009: fits NODELIST.002, which is named as a file and compiled as it is, so the "
      "nodediff is not applied: give the base name NODELIST (or no LIST) to bring the edition up "
      "to "
      "date";
  struct sources_case {
    std::vector<std::pair<std::string, std::string>> files;  // beside NODELIST.002
    std::vector<const char*> lists;
    const char* diff_base;
    std::vector<std::string> notes;
    std::string error_part;  // "" when it loads
  };
  const std::vector<sources_case> cases = {
      {{{"NODEDIFF.009", diff_to(e002, e009.substr(0, e009.size() - 1))}},
       {"NODELIST.002"},
       nullptr,
       {fits},
       ""},
      {{{"NODEDIFF.009", diff_to(e002, e009.substr(0, e009.size() - 1))}, {"NODELIST.009", e009}},
       {"NODELIST.002"},
       nullptr,
       {},
       ""},
      {{{"NODEDIFF.009", diff_to(e002, ";A list without a date\r\nZone,1\r\n")}},
       {"NODELIST.002"},
       nullptr,
       {},
       ""},
      {{{"NODEDIFF.009", diff_to(e002, e009.substr(0, e009.size() - 1))}, {"COPY.TXT", e002}},
       {"COPY.TXT"},
       nullptr,
       {},
       ""},
      {{{"NODELIST.009", e009}, {"other/NODEDIFF.016", "x\r\n"}},
       {"NODELIST.002", "NODELIST.009"},
       "other/NODEDIFF",
       {"NODELIST.002 and 1 other edition of its list: taken as the base name NODELIST (its "
        "newest edition, brought up to date with the nodediffs beside it)",
        "other/NODEDIFF.016: no publication date in its first line; not taken as a nodediff"},
       ""},
      {{},
       {"NODELIST.002"},
       "other/NODEDIFF",
       {},
       "--diff goes with a base name (a LIST that names no file)"},
  };
  for (const sources_case& c : cases) {
    temp_cwd cwd;
    fs::create_directory("other");
    write_file("NODELIST.002", e002);
    for (const auto& [name, bytes] : c.files)
      write_file(name, bytes);
    list_policy policy;
    policy.diff_base = c.diff_base;
    std::deque<list_source> sources;
    std::vector<std::string> notes;
    std::string error;
    const bool ok = load_sources(c.lists, &policy, &sources, &notes, &error);
    const std::string shown = ::testing::PrintToString(c.lists);
    EXPECT_EQ(ok, c.error_part.empty()) << shown << ": " << error;
    if (!ok)
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    else
      EXPECT_EQ(notes, c.notes) << shown;
  }
}

}  // namespace
