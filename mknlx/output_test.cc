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

  // The edition's name taken by a directory: nothing written.
  fs::remove("NODELIST.002");
  fs::create_directory("NODELIST.002");
  notes.clear();
  EXPECT_FALSE(write_outputs("NEW.NLX", sources, le_words({0xFFFF, 1}), &notes, &error));
  EXPECT_EQ(error, "NODELIST.002 is not a regular file");
  EXPECT_FALSE(fs::exists("NEW.NLX"));
}

}  // namespace
