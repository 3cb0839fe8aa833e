#include "mknlx/output.h"

#include <gtest/gtest.h>

#include "mknlx/index_reader.h"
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

  // What -o may replace: an index or an empty file, never a list, whatever
  // --force says; the default index is replaced as it is.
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
    EXPECT_EQ(check_named_index("other.nlx", &error), c.replaced)
        << ::testing::PrintToString(c.bytes);
    EXPECT_TRUE(check_index_path("other.nlx", &kind, &error));
    if (!c.replaced)
      EXPECT_TRUE(error.starts_with("other.nlx is not a nodelist index (")) << error;
  }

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
    // nodelist.002 is NODELIST.002; on POSIX another file.
#ifdef _WIN32
  constexpr bool CASE_FOLDED = true;
#else
  constexpr bool CASE_FOLDED = false;
#endif
  EXPECT_EQ(check_not_an_input("dir/nodelist.002", &source, &error), !CASE_FOLDED);
  EXPECT_EQ(names_one_file("dir/Nodelist.002", "dir/NODELIST.002"), CASE_FOLDED);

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
      {"another edition", [] { write_file("NODELIST.002", ";A list\r\nZone,2\r\n\x1A"); },
       "NODELIST.002 exists and holds another edition; the edition made from NODELIST.002 and "
       "NODEDIFF.002 would replace it, so both are kept and nothing is written"},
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
