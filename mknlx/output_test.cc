#include "mknlx/output.h"

#include <gtest/gtest.h>

#include "nlx/index_reader.h"
#include "tests/test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(OutputGuards, PathsInputsAndTheHalfRule) {
  temp_cwd cwd;
  fs::create_directory("dir");
  write_file("INDEX.NLX", le_words({0xFFFF, 1, 1, 2, 3}));  // 4 nodes listed
  write_file("list.txt", "Zone,1\r\n");

  path_kind kind = path_kind::absent;
  std::string error;
  EXPECT_TRUE(check_index_path("INDEX.NLX", &kind, &error));
  EXPECT_EQ(kind, path_kind::regular);
  EXPECT_TRUE(check_index_path("NEW.NLX", &kind, &error));
  EXPECT_EQ(kind, path_kind::absent);
  EXPECT_FALSE(check_index_path("dir", &kind, &error));
  EXPECT_EQ(error, "dir is not a regular file");

  // What the index path may hold to be replaced, by -o or not: an index
  // or an empty file, never a list, whatever --force says.
  struct named_case {
    std::string bytes;
    bool replaced;
  };
  const named_case named[] = {
      {"", true},
      {le_words({0xFFFF, 2}), true},
      {le_words({0xFFFF}), true},
      {";x\r\nZone,2\r\n", false},
      {le_words({0xFFFF, 2}) + "x", false},
      {le_words({0xFFFE, 2}), false},
      {le_words({5, 0xFFFF, 2}), false},
      {"x", false},
  };
  for (const named_case& c : named) {
    write_file("other.nlx", c.bytes);
    for (const bool by_option : {true, false}) {
      error.clear();
      EXPECT_EQ(check_index_file("other.nlx", by_option, &error), c.replaced)
          << ::testing::PrintToString(c.bytes);
      if (!c.replaced) {
        EXPECT_TRUE(error.starts_with("other.nlx is not a nodelist index (")) << error;
        EXPECT_EQ(error.find("-o replaces") != std::string::npos, by_option) << error;
      }
    }
    EXPECT_TRUE(check_index_path("other.nlx", &kind, &error));
  }

  // Names that a run takes for an edition or a nodediff of a list it
  // compiles, or of NODELIST here (what a run with no LIST takes), are no
  // index path: beside a base name or an edition named (NODELIST.002
  // exists), in any case, and beside --diff's base.
  write_file("NODELIST.002", "");
  struct edition_name_case {
    const char* output;
    std::vector<const char*> lists;
    const char* diff_base;
    bool ok;
  };
  const edition_name_case edition_names[] = {
      {"nodelist.051", {}, nullptr, false},
      {"NODELIST.999", {"NODELIST"}, nullptr, false},
      {"NodeList.z51", {}, nullptr, false},
      {"NODEDIFF.051", {}, nullptr, false},
      {"nodediff.Z51", {"NODELIST.002"}, nullptr, false},
      {"./NODELIST.003", {"NODELIST.002"}, nullptr, false},
      {"dir/NODELIST.051", {"dir/NODELIST"}, nullptr, false},
      {"dir/NODEDIFF.051", {"dir/NODELIST"}, nullptr, false},
      {"DIFFS.051", {}, "DIFFS", false},
      {"dir/NODELIST.051", {}, nullptr, true},         // another directory's list
      {"NODEDIFF.051", {}, "DIFFS", true},             // the diffs are DIFFS.nnn
      {"NODELIST.051", {"list.txt"}, nullptr, false},  // a later run's default edition
      {"NODEDIFF.051", {"list.txt"}, nullptr, false},
      {"LIST.051", {"list.txt"}, nullptr, true},
      {"NODELIST.051", {"list.txt", "NODELIST.002"}, nullptr, false},
      {"NODELIST.NLX", {}, nullptr, true},
      {"NODELIST.0511", {}, nullptr, true},
      {"OTHER.051", {"NODELIST"}, nullptr, true},
  };
  for (const edition_name_case& c : edition_names) {
    error.clear();
    EXPECT_EQ(check_not_an_edition_name(c.output, c.lists, c.diff_base, &error), c.ok) << c.output;
    if (!c.ok) {
      EXPECT_TRUE(error.starts_with(std::string(c.output) + " is a name that mknlx takes for "))
          << error;
    }
  }
  fs::remove("NODELIST.002");

  list_source source;
  source.inputs = {"list.txt"};
  source.new_edition = "dir/NODELIST.002";
  struct clash_case {
    const char* output;
    bool ok;
  };
  const clash_case clashes[] = {
      {"INDEX.NLX", true},         {"list.txt", false},           {"./list.txt", false},
      {"dir/NODELIST.002", false}, {"./dir/NODELIST.002", false}, {"dir/NODELIST.003", true},
  };
  for (const clash_case& c : clashes)
    EXPECT_EQ(check_not_an_input(c.output, &source, &error), c.ok) << c.output;

    // A new edition's name as the host compares names: on Windows
    // nodelist.002 is NODELIST.002, and so are "NODELIST.002." and
    // "NODELIST.002 " (Win32 drops a trailing dot or blank); on POSIX each
    // is another file.  On POSIX a link is compared where it leads, even
    // when it dangles: writing through it would write the new edition.
#ifdef _WIN32
  constexpr bool WIN32_NAMES = true;
#else
  constexpr bool WIN32_NAMES = false;
  fs::create_symlink("dir/NODELIST.002", "to-edition");
  fs::create_symlink("to-edition", "to-link");
  fs::create_symlink("NODELIST.003", "dir/to-other");
  EXPECT_FALSE(check_not_an_input("to-edition", &source, &error));
  EXPECT_FALSE(check_not_an_input("to-link", &source, &error));
  EXPECT_EQ(error, "to-link is the new edition that this run writes (dir/NODELIST.002)");
  EXPECT_TRUE(check_not_an_input("dir/to-other", &source, &error));
  fs::create_symlink("list.txt", "to-list");
  EXPECT_FALSE(check_not_an_input("to-list", &source, &error));
#endif
  for (const char* name : {"dir/nodelist.002", "dir/NODELIST.002.", "dir/NODELIST.002 ",
                           "dir/NodeList.002. .", "./dir/../dir/nodelist.002"})
    EXPECT_EQ(check_not_an_input(name, &source, &error), !WIN32_NAMES) << name;
  EXPECT_EQ(same_destination("dir/Nodelist.002", "dir/NODELIST.002"), WIN32_NAMES);
  EXPECT_TRUE(same_destination("dir/NODELIST.002", "./dir/NODELIST.002"));
  EXPECT_FALSE(same_destination("dir/NODELIST.002", "NODELIST.002"));

  // -o in a directory that is missing, or no directory: refused before
  // anything is written.
  EXPECT_FALSE(check_index_path("nodir/x.nlx", &kind, &error));
  EXPECT_EQ(error, "cannot create a temporary file for nodir/x.nlx: No such file or directory");
  EXPECT_FALSE(check_index_path("list.txt/x.nlx", &kind, &error));
  // Win32 says a path through a file is not found, as CreateFile would.
  EXPECT_TRUE(error.starts_with("cannot create a temporary file for list.txt/x.nlx: ")) << error;
  EXPECT_TRUE(check_index_path("dir/x.nlx", &kind, &error)) << error;

  struct count_case {
    unsigned long listed;
    bool force;
    bool ok;
  };
  const count_case counts[] = {
      {2, false, true}, {1, false, false}, {1, true, true}, {0, false, false}, {9, false, true},
  };
  for (const count_case& c : counts)
    EXPECT_EQ(check_node_count("INDEX.NLX", path_kind::regular, c.force, c.listed, &error), c.ok)
        << c.listed;
  EXPECT_TRUE(check_node_count("NEW.NLX", path_kind::absent, false, 0, &error));
}

// New editions first, ended by a Ctrl-Z, never one whose CRC failed; then
// the index.
TEST(WriteOutputs, EditionsThenTheIndex) {
  temp_cwd cwd;
  std::deque<list_source> sources(2);
  sources[0].text = {";A list\r\n", "Zone,1\r\n"};
  sources[0].new_edition = "NODELIST.002";
  sources[0].made_from = "NODELIST.360 and NODEDIFF.002";
  sources[1].text = {";B list\r\n"};
  sources[1].new_edition = "OTHER.002";
  sources[1].unchecked = true;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(write_outputs("INDEX.NLX", sources, le_words({0xFFFF, 1}), &notes, &error)) << error;
  EXPECT_EQ(read_file("NODELIST.002"), ";A list\r\nZone,1\r\n\x1A");
  EXPECT_FALSE(fs::exists("OTHER.002"));
  EXPECT_EQ(read_file("INDEX.NLX"), le_words({0xFFFF, 1}));
  EXPECT_EQ(notes,
            std::vector<std::string>{"wrote NODELIST.002 from NODELIST.360 and NODEDIFF.002"});

  // The same edition there already: left as it is, the index written.
  notes.clear();
  ASSERT_TRUE(write_outputs("INDEX.NLX", sources, le_words({0xFFFF, 2}), &notes, &error)) << error;
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(read_file("INDEX.NLX"), le_words({0xFFFF, 2}));
}

// The new edition's name taken by anything but a free name or the same
// edition: nothing written at all, whatever was there kept.
TEST(WriteOutputs, ANewEditionNeverReplacesAnotherFile) {
  temp_cwd cwd;
  std::deque<list_source> sources(1);
  sources[0].text = {";A list\r\n", "Zone,1\r\n"};
  sources[0].new_edition = "NODELIST.002";
  sources[0].made_from = "NODELIST.002 and NODEDIFF.002";
  write_file("victim", "the operator's file");
  struct taken_case {
    const char* what;
    void (*make)();
    std::string error;
  };
  const taken_case cases[] = {
      {"a file that is no edition", [] { write_file("NODELIST.002", ";A list\r\nZone,2\r\n\x1A"); },
       "NODELIST.002 exists and holds a file that is not an edition (its first line is not "
       "dated); the edition made from NODELIST.002 and NODEDIFF.002 would replace it, so both are "
       "kept and nothing is written: remove or rename it to have the new edition written"},
      {"another edition",
       [] {
         write_file("NODELIST.002",
                    ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002\r\n");
       },
       "NODELIST.002 exists and holds another edition, of January 2, 2026; the edition made from "
       "NODELIST.002 and NODEDIFF.002 would replace it, so both are kept and nothing is written: "
       "remove or rename it to have the new one written"},
      {"a directory", [] { fs::create_directory("NODELIST.002"); },
       "NODELIST.002 is not a regular file"},
#ifndef _WIN32  // Wine makes no symbolic links
      {"a link", [] { fs::create_symlink("victim", "NODELIST.002"); },
       "NODELIST.002 is a symbolic link; a new edition is never written through one (remove it)"},
      {"a dangling link", [] { fs::create_symlink("none", "NODELIST.002"); },
       "NODELIST.002 is a symbolic link; a new edition is never written through one (remove it)"},
#endif
  };
  for (const taken_case& c : cases) {
    fs::remove_all("NODELIST.002");
    c.make();
    std::vector<std::string> notes;
    std::string error;
    EXPECT_FALSE(write_outputs("INDEX.NLX", sources, le_words({0xFFFF, 1}), &notes, &error))
        << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_TRUE(notes.empty()) << c.what;
    EXPECT_FALSE(fs::exists("INDEX.NLX")) << c.what;
    EXPECT_FALSE(fs::exists("none")) << c.what;
    EXPECT_EQ(read_file("victim"), "the operator's file") << c.what;
  }
}

}  // namespace
