#include "nodelist/editions.h"

#include <gtest/gtest.h>

#include "host/text.h"
#include "nodelist/archive.h"
#include "nodelist/edition.h"
#include "nodelist/nodediff.h"
#include "nodelist/refusal.h"
#include "tests/test_lists.h"
#include "tests/test_support.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string DAY_360 = ";A FidoNet Nodelist for Friday, December 26, 2025 -- Day number 360";
const std::string DAY_002 = ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002";
const std::string DAY_100 = ";A FidoNet Nodelist for Friday, April 10, 2026 -- Day number 100";

TEST(EditionNames, ExtensionsListsAndDays) {
  struct name_case {
    const char* name;
    const char* stem;
    bool edition;
  };
  const name_case names[] = {
      {"NODELIST.002", "NODELIST", true},  {"nodelist.z02", "NODELIST", true},
      {"NODELIST.J99", "NODELIST", true},  {"NODELIST.NLX", "NODELIST", false},
      {"NODELIST.02", "NODELIST", false},  {"NODELIST.0023", "NODELIST", false},
      {"NODELIST002", "NODELIST", false},  {"NODEDIFF.123", "NODELIST", false},
      {"NODELIST.9Z9", "NODELIST", false}, {"NODELIST..02", "NODELIST", false},
      {"NODELIST.00A", "NODELIST", false}, {"NODELISTX123", "NODELIST", false},
  };
  for (const name_case& c : names)
    EXPECT_EQ(is_edition_name(c.name, c.stem), c.edition) << c.name;

  struct list_case {
    const char* path;
    const char* list;
  };
  const list_case lists[] = {
      {"NODELIST.365", "NODELIST"},
      {"dir/nodelist.z02", "dir/NODELIST"},
      {"NODELIST.NLX", ""},
      {"local.txt", ""},
      {".002", ""},
      {"a/b/fsxnet.123", "a/b/FSXNET"},
  };
  for (const list_case& c : lists)
    EXPECT_EQ(edition_list_of(c.path), c.list) << c.path;

  EXPECT_EQ(day_extension(2), "002");
  EXPECT_EQ(day_extension(100), "100");
  EXPECT_EQ(day_extension(366), "366");
  EXPECT_EQ(split_base("dir/sub/NODELIST").dir, "dir/sub/");
  EXPECT_EQ(split_base("dir/sub/NODELIST").stem, "NODELIST");
  EXPECT_EQ(split_base("NODELIST").dir, "");
}

// Editions beside a base name: the newest by the date in the first line,
// not by the extension; undated files named in a note; other names and
// directories passed over; a base in another directory.
TEST(FindNewestEdition, TakesTheLatestDateWhateverTheExtension) {
  temp_dir tmp;
  const std::string dir = tmp.file("lists");
  fs::create_directory(dir);
  write_file(dir + "/NODELIST.360", edition_text(DAY_360, "Zone,1\r\n"));
  write_file(dir + "/nodelist.002", edition_text(DAY_002, "Zone,2\r\n"));
  write_file(dir + "/NODELIST.100", "no date here\r\nZone,3\r\n");
  // Files of an edition's name that are none: empty, and lines that end
  // in CR alone (its first line would run to the end of the file).
  write_file(dir + "/NODELIST.101", "");
  std::string cr_alone = edition_text(DAY_100, "Zone,5\r\n");
  std::replace(cr_alone.begin(), cr_alone.end(), '\n', '\r');
  write_file(dir + "/NODELIST.Z00", cr_alone);
  write_file(dir + "/NODELIST.TXT", edition_text(DAY_100, "Zone,4\r\n"));
  fs::create_directory(dir + "/NODELIST.200");

  edition_file newest;
  std::vector<std::string> notes;
  bool warned = false;
  std::string error;
  const std::string base = (dir + "/NODELIST");
  ASSERT_TRUE(find_newest_edition(base, "mknlx", &newest, &notes, &warned, &error)) << error;
  EXPECT_EQ(newest.path, (dir + "/nodelist.002"));
  EXPECT_EQ(newest.list.text(), edition_text(DAY_002, "Zone,2\r\n"));
  EXPECT_EQ(newest.header.day_number, 2);
  const std::string not_taken = ": no publication date in its first line; not taken as an edition";
  EXPECT_EQ(notes,
            (std::vector<std::string>{
                dir + "/NODELIST.100" + not_taken,
                dir + "/NODELIST.101" + not_taken,
                cr_alone_message(dir + "/NODELIST.Z00", "mknlx") + "; not taken as an edition",
            }));
  EXPECT_TRUE(warned);

  std::vector<edition_file> all;
  ASSERT_TRUE(find_edition_files(split_base(base), keep_texts::none, "mknlx", &all, &error))
      << error;
  EXPECT_EQ(all.size(), 5u);

  // Dated editions alone: nothing to say.
  for (const char* name : {"/NODELIST.100", "/NODELIST.101", "/NODELIST.Z00"})
    fs::remove(dir + name);
  notes.clear();
  warned = false;
  ASSERT_TRUE(find_newest_edition(base, "mknlx", &newest, &notes, &warned, &error)) << error;
  EXPECT_TRUE(notes.empty());
  EXPECT_FALSE(warned);

  // Two editions of the newest date whose first lines differ (one made
  // by hand with the date of the other): the first by name is taken, and
  // the note names both.
  write_file(dir + "/NODELIST.Z02", edition_text(DAY_002, "Zone,9\r\n"));
  ASSERT_TRUE(find_newest_edition(base, "mknlx", &newest, &notes, &warned, &error)) << error;
  EXPECT_EQ(newest.path, dir + "/NODELIST.Z02");
  EXPECT_EQ(notes, std::vector<std::string>{dir + "/NODELIST.Z02 and " + dir +
                                            "/nodelist.002 are both editions of January 2, "
                                            "2026, but their first lines differ; " +
                                            dir +
                                            "/NODELIST.Z02 is taken: remove the one that "
                                            "is wrong"});
  EXPECT_TRUE(warned);
  // A nodediff beside that continues from one of them decides: that one
  // is taken, and the note says why (the operator has nothing to do).  A
  // diff beside another base name, or one of another edition, decides
  // nothing.
  const base_name diffs = split_base(dir + "/NODEDIFF");
  const std::string reissued_text = edition_text(DAY_002, "Zone,9\r\n");
  const std::string text_002 = edition_text(DAY_002, "Zone,2\r\n");
  const std::string reissued_first(first_line(reissued_text));
  const std::string first_002(first_line(text_002));
  const struct {
    const char* diff_file;
    std::string first;  // the diff's first line
    const char* taken;
    bool warned;
    std::string second_first = {};  // of a second diff, NODEDIFF.016, if any
  } decided[] = {
      {"/NODEDIFF.009", reissued_first, "/NODELIST.Z02", false},
      // Diffs that continue from both decide nothing.
      {"/NODEDIFF.009", first_002, "/NODELIST.Z02", true, reissued_first},
      {"/NODEDIFF.009", first_002, "/nodelist.002", false},
      {"/OTHER.009", first_002, "/NODELIST.Z02", true},
      {"/NODEDIFF.009", DAY_360, "/NODELIST.Z02", true},
  };
  const auto decided_note = [](const std::string& taken, const std::string& other,
                               const std::string& diff) {
    return taken + " and " + other +
           " are both editions of January 2, 2026, but their first lines differ; " + taken +
           " is taken: " + diff + " continues from it";
  };
  for (const auto& d : decided) {
    write_file(dir + d.diff_file, d.first + "\r\nD1\r\n");
    if (!d.second_first.empty())
      write_file(dir + "/NODEDIFF.016", d.second_first + "\r\nD1\r\n");
    newest = edition_file();
    notes.clear();
    warned = false;
    ASSERT_TRUE(find_newest_edition(base, "mknlx", &newest, &notes, &warned, &error, &diffs))
        << error;
    EXPECT_EQ(newest.path, dir + d.taken) << d.taken;
    EXPECT_EQ(newest.list.text(), read_file(dir + d.taken)) << d.taken;
    EXPECT_EQ(warned, d.warned) << d.taken;
    ASSERT_EQ(notes.size(), 1U);
    if (!d.warned) {
      const std::string other =
          std::string(d.taken) == "/NODELIST.Z02" ? "/nodelist.002" : "/NODELIST.Z02";
      EXPECT_EQ(notes[0], decided_note(dir + d.taken, dir + other, dir + d.diff_file));
    }
    fs::remove(dir + d.diff_file);
    fs::remove(dir + "/NODEDIFF.016");
  }
  // The same edition twice (packed and unpacked, say) is no conflict.
  newest = edition_file();  // Windows replaces no file that is mapped
  write_file(dir + "/NODELIST.Z02", edition_text(DAY_002, "Zone,2\r\n"));
  notes.clear();
  warned = false;
  ASSERT_TRUE(find_newest_edition(base, "mknlx", &newest, &notes, &warned, &error)) << error;
  EXPECT_TRUE(notes.empty());
  EXPECT_FALSE(warned);

  // None dated: an error that names the base.
  notes.clear();
  EXPECT_FALSE(find_newest_edition((dir + "/NODEDIFF"), "mknlx", &newest, &notes, &warned, &error));
  EXPECT_NE(error.find("no such file, and no edition NODEDIFF.nnn or NODEDIFF.Znn"),
            std::string::npos)
      << error;
}

// The first lines of files beside a base name are read from the start of
// each file, not the whole of it: what they say must be what the whole
// text says, also where it lies far into the file (a first line that runs
// on, a nodediff's first commands after many blank lines, a line cut where
// the start ends).
TEST(FindEditionFiles, FirstLinesReadFromTheStartAreThoseOfTheWholeText) {
  constexpr std::size_t FAR = std::size_t{70} * 1024;  // longer than the start that is read
  const std::string far(FAR, 'x');
  const std::string blank_lines = [] {
    std::string lines;
    while (lines.size() < FAR)
      lines += "\r\n";
    return lines;
  }();
  const std::string day_009 =
      ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 12345";
  std::vector<std::string> texts = {
      DAY_002 + " : 0\r\n;S " + far + "\r\nZone,2\r\n",           // an edition of megabytes
      ";" + far + DAY_002 + "\r\nZone,2\r\n",                     // its first line runs on
      DAY_002 + "\r;" + far + "\rZone,2\r",                       // lines that end in CR alone
      DAY_002 + "\r;" + far + "\n",                               // one LF, far on
      DAY_002 + " : 0\r" + far + "\x1a\n",                        // Ctrl-Z before it
      DAY_002 + " : 0\r\nD1\r\nA1\r\n" + day_009 + "\r\n" + far,  // a nodediff
      DAY_002 + " : 0\r\n" + blank_lines + "A1\r\n" + day_009 + "\r\n",
      DAY_002 + " : 0\r\n" + blank_lines + "C3\r\n",
      DAY_002 + " : 0\r\n" + blank_lines + "\x1a" + "A1\r\n" + day_009 + "\r\n",
  };
  // Lines that end where a start of the file may be cut (4 KiB, 64 KiB)
  // or a few bytes either side: a diff's A command whose line comes after
  // it, and a first line.
  const std::size_t first_cut = texts.size();
  for (std::size_t cut : {std::size_t{4096}, std::size_t{65536}})
    for (std::size_t end = cut - 2; end <= cut + 2; ++end) {
      std::string diff = DAY_002 + " : 0\r\nD1\r\n";
      while (diff.size() < end - 4)
        diff += diff.size() + 1 == end - 4 ? "\n" : "\r\n";
      diff += "A1\r\n";
      diff += day_009;
      diff += "\r\n";
      texts.push_back(diff);
      texts.push_back(";" + std::string(end - 3, 'x') + "\r\nZone,2\r\n");
    }
  temp_dir tmp;
  std::size_t n = 0;
  for (const std::string& text : texts)
    write_file(tmp.file("NODEDIFF." + std::to_string(100 + n++)), text);
  std::vector<edition_file> files;
  std::string error;
  ASSERT_TRUE(find_edition_files(split_base(tmp.file("NODEDIFF")), keep_texts::none, "mknlx",
                                 &files, &error))
      << error;
  ASSERT_EQ(files.size(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view text = texts[i];
    const edition_file& f = files[i];
    const bool cr_alone = lines_end_in_cr_alone({text});
    EXPECT_EQ(f.cr_alone, cr_alone && read_edition_header(text.substr(0, text.find('\r'))).dated)
        << f.path;
    EXPECT_EQ(f.first, cr_alone ? "" : first_line(before_ctrl_z(text))) << f.path;
    EXPECT_EQ(f.result_first, cr_alone ? "" : nodediff_result_first_line(text)) << f.path;
    EXPECT_TRUE(f.list.text().empty()) << f.path;
  }
  // Among them the cases that say something.
  EXPECT_TRUE(files[0].header.dated);
  EXPECT_TRUE(files[2].cr_alone);
  EXPECT_EQ(files[5].result_first, day_009);
  EXPECT_EQ(files[6].result_first, day_009);
  EXPECT_EQ(files[7].result_first, DAY_002 + " : 0");
  EXPECT_EQ(files[8].result_first, "");
  for (std::size_t i = first_cut; i < n; i += 2) {
    EXPECT_EQ(files[i].result_first, day_009) << files[i].path;
    EXPECT_EQ(files[i + 1].first.size(), texts[i + 1].size() - 10) << files[i + 1].path;
  }
}

// A file beside a base name larger than a list may be stops the search,
// older editions too: at the limit it is still read.
TEST(FindNewestEdition, AFileAboveTheSizeLimitStopsTheSearch) {
  temp_cwd cwd;
  write_file("NODELIST.002", edition_text(DAY_002, "Zone,2\r\n"));
  write_file("NODELIST.360", edition_text(DAY_360, "Zone,1\r\n"));
  for (const std::uintmax_t size :
       {std::uintmax_t{MAX_LIST_BYTES}, std::uintmax_t{MAX_LIST_BYTES} + 1}) {
    fs::resize_file("NODELIST.360", size);  // sparse
    edition_file newest;
    std::vector<std::string> notes;
    bool warned = false;
    std::string error;
    const bool found = find_newest_edition("NODELIST", "mknlx", &newest, &notes, &warned, &error);
    EXPECT_EQ(found, size == MAX_LIST_BYTES) << size << ": " << error;
    if (found)
      EXPECT_EQ(newest.path, "NODELIST.002");
    else
      EXPECT_EQ(error, "NODELIST.360: more than 256 MiB");
  }
}

TEST(UnreadableFiles, PassedOverOnlyBesideTheirUnpackedCopy) {
  const long long day = 24LL * 60 * 60;
  struct file_spec {
    const char* ext;
    bool unreadable;
    long long modified;
    bool dated = true;  // a readable file's first line
  };
  struct unpacked_case {
    std::vector<file_spec> files;
    bool passed_over;
  };
  const unpacked_case cases[] = {
      {{{"J02", true, 100 * day}}, false},
      {{{"J02", true, 100 * day}, {"002", false, 100 * day}}, true},
      {{{"J02", true, 100 * day}, {"002", false, 75 * day}}, true},   // within 30 days
      {{{"J02", true, 100 * day}, {"102", false, 35 * day}}, false},  // another day's file
      {{{"J02", true, 100 * day}, {"003", false, 100 * day}}, false},
      {{{"A02", true, 100 * day}, {"J02", true, 100 * day}}, false},
      {{{"002", false, 0}}, true},
      // Not an edition or diff of the list: no unpacked copy of it.
      {{{"J02", true, 100 * day}, {"002", false, 100 * day, false}}, false},
  };
  for (const unpacked_case& c : cases) {
    std::vector<edition_file> files;
    for (const file_spec& s : c.files) {
      edition_file f;
      f.path = std::string("NODEDIFF.") + s.ext;
      f.ext = s.ext;
      f.unreadable = s.unreadable;
      f.error = f.path + ": unreadable";
      f.modified = s.modified;
      f.header.dated = s.dated;
      files.push_back(std::move(f));
    }
    std::string error;
    EXPECT_EQ(unreadable_files_unpacked(files, &error), c.passed_over) << c.files.size();
    if (!c.passed_over) {
      EXPECT_NE(error.find(": unreadable"), std::string::npos);
    }
  }
}

// LISTs named together: editions of one list stand for its base name, a
// base name gives its own newest edition, a list named twice is compiled
// once, an index named with editions of its list is left out; other files
// are left alone.
TEST(GroupLists, EditionsOfOneListStandForItsBaseName) {
  temp_cwd cwd;
  fs::create_directory("sub");
  write_file("NODELIST.360", edition_text(DAY_360, "Zone,1\r\n"));
  write_file("NODELIST.002", edition_text(DAY_002, "Zone,2\r\n"));
  write_file("NODELIST.NLX", "");
  write_file("sub/NODELIST.100", edition_text(DAY_100, "Zone,3\r\n"));
  write_file("local.txt", "Zone,4\r\n");
  write_file("OTHER.001", "no date\r\n");
  write_file("OTHER.002", "no date either\r\n");
  const std::string never_merged = "; left out (two editions of one list are never merged)";
  const std::string as_its_base =
      " of its list: taken as the base name NODELIST (its newest edition, brought up to date "
      "with the nodediffs beside it)";

  struct group_case {
    std::vector<const char*> lists;
    std::vector<bool> is_base;
    std::vector<bool> left_out;
    std::vector<std::string> as_base;
    std::vector<std::string> notes;
  };
  const group_case cases[] = {
      // Editions of one list named together stand for its base name.
      {{"NODELIST.360", "NODELIST.002"},
       {false, false},
       {false, true},
       {"NODELIST", ""},
       {"NODELIST.360 and 1 other edition" + as_its_base}},
      {{"./NODELIST.002", "local.txt", "NODELIST.360"},
       {false, false, false},
       {false, false, true},
       {"./NODELIST", "", ""},
       {"./NODELIST.002 and 1 other edition of its list: taken as the base name ./NODELIST (its "
        "newest edition, brought up to date with the nodediffs beside it)"}},
      {{"NODELIST.002", "sub/NODELIST.100"}, {false, false}, {false, false}, {"", ""}, {}},
      {{"OTHER.001", "OTHER.002"},
       {false, false},
       {false, true},
       {"OTHER", ""},
       {"OTHER.001 and 1 other edition of its list: taken as the base name OTHER (its newest "
        "edition, brought up to date with the nodediffs beside it)"}},
      {{"local.txt", "./local.txt"},
       {false, false},
       {false, true},
       {"", ""},
       {"./local.txt: named more than once; compiled once"}},
      {{"NODELIST.002", "NODELIST.002"},
       {false, false},
       {false, true},
       {"", ""},
       {"NODELIST.002: named more than once; compiled once"}},
      // A base name and editions of its list: the base alone.
      {{"NODELIST", "NODELIST.360", "sub/NODELIST.100", "nodelist"},
       {true, false, false, true},
       {false, true, false, true},
       {"", "", "", ""},
       {"nodelist: named more than once; compiled once",
        "NODELIST.360: an edition of the list NODELIST, which gives its newest edition" +
            never_merged}},
      {{"sub/NODELIST", "NODELIST.002"}, {true, false}, {false, false}, {"", ""}, {}},
      // NODELIST.* in a gateway directory: the index too, and one edition
      // with it is enough.
      {{"NODELIST.NLX", "NODELIST.002"},
       {false, false},
       {true, false},
       {"", "NODELIST"},
       {"NODELIST.NLX: an index, not an edition of the list beside it; left out",
        "NODELIST.002 (named with the index of its list)" + as_its_base.substr(12)}},
      {{"NODELIST.002"}, {false}, {false}, {""}, {}},
      {{"NODELIST.002", "NODELIST.360", "NODELIST.NLX"},
       {false, false, false},
       {false, true, true},
       {"NODELIST", "", ""},
       {"NODELIST.NLX: an index, not an edition of the list beside it; left out",
        "NODELIST.002 and 1 other edition" + as_its_base}},
      {{"NODELIST.NLX"}, {false}, {false}, {""}, {}},
      {{"NODELIST.NLX", "local.txt"}, {false, false}, {false, false}, {"", ""}, {}},
      {{"nodelist.nlx", "NODELIST.002"},
       {false, false},
       {true, false},
       {"", "NODELIST"},
       {"nodelist.nlx: an index, not an edition of the list beside it; left out",
        "NODELIST.002 (named with the index of its list)" + as_its_base.substr(12)}},
      // Editions of two lists of one directory are not one list.
      {{"NODELIST.002", "NODEDIFF.009"}, {false, false}, {false, false}, {"", ""}, {}},
      // Named three times: each repetition said once.
      {{"local.txt", "local.txt", "./local.txt"},
       {false, false, false},
       {false, true, true},
       {"", "", ""},
       {"local.txt: named more than once; compiled once",
        "./local.txt: named more than once; compiled once"}},
      {{"NODELIST", "NODELIST", "NODELIST.002"},
       {true, true, false},
       {false, true, true},
       {"", "", ""},
       {"NODELIST: named more than once; compiled once",
        "NODELIST.002: an edition of the list NODELIST, which gives its newest edition" +
            never_merged}},
  };
  for (const group_case& c : cases) {
    std::vector<bool> left_out;
    std::vector<std::string> as_base;
    std::vector<std::string> notes;
    const std::string shown = ::testing::PrintToString(c.lists);
    group_lists(c.lists, c.is_base, &left_out, &as_base, &notes);
    EXPECT_EQ(left_out, c.left_out) << shown;
    EXPECT_EQ(as_base, c.as_base) << shown;
    EXPECT_EQ(notes, c.notes) << shown;
  }
}

}  // namespace
