#include "nlx/index_reader.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(ListIndexNodes, ReadsAsTheLookupDoes) {
  struct list_case {
    std::string bytes;
    std::vector<listed_node> nodes;
    index_end end;
  };
  const list_case cases[] = {
      {"", {}, index_end::clean},
      {le_words({0xFFFF, 1, 5, 0xFFFE, 100, 7}),
       {{1, 1, 0}, {1, 1, 5}, {1, 100, 0}, {1, 100, 7}},
       index_end::clean},
      {le_words({9}), {{0, 0, 9}}, index_end::clean},
      {le_words({0xFFFF, 2, 3, 0xFFFF, 1, 4}),
       {{2, 2, 0}, {2, 2, 3}, {1, 1, 0}, {1, 1, 4}},
       index_end::clean},
      {le_words({0xFFFF, 0xFFFF, 0xFFFE, 0xFFFE, 0x0A0D, 26}),
       {{65535, 65535, 0}, {65535, 65534, 0}, {65535, 65534, 0x0A0D}, {65535, 65534, 26}},
       index_end::clean},
      {le_words({0xFFFF, 1, 0xFFFE, 5}), {{1, 1, 0}, {1, 5, 0}}, index_end::clean},
      {le_words({0xFFFF, 1, 0xFFFE}), {{1, 1, 0}}, index_end::net_marker_without_number},
      {le_words({0xFFFF, 1, 0xFFFF}), {{1, 1, 0}}, index_end::zone_marker_without_number},
      {le_words({0xFFFF}) + '\x01', {}, index_end::zone_marker_without_number},
      {le_words({0xFFFF, 3}) + '\x07', {{3, 3, 0}}, index_end::odd_byte},
      {le_words({0xFFFF, 1, 7, 0xFFFF}) + '\x02',
       {{1, 1, 0}, {1, 1, 7}},
       index_end::zone_marker_without_number},
  };
  for (const list_case& c : cases) {
    std::vector<listed_node> nodes;
    EXPECT_EQ(list_index_nodes(c.bytes, &nodes), c.end) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(nodes, c.nodes) << ::testing::PrintToString(c.bytes);

    // Read in pieces of every size, as --list streams it: the same nodes.
    for (std::size_t piece = 1; piece <= 3; ++piece) {
      index_reader reader;
      std::vector<listed_node> streamed;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        read_index_piece(&reader, std::string_view(c.bytes).substr(at, piece), &streamed);
      EXPECT_EQ(index_reader_end(&reader), c.end) << piece;
      EXPECT_EQ(streamed, c.nodes) << piece;
      EXPECT_EQ(reader.entries, c.nodes.size());
    }
  }
}

TEST(IndexReader, NotesTheFirstZoneThatDecreases) {
  index_reader reader;
  read_index_piece(&reader, le_words({0xFFFF, 2, 0xFFFF, 2, 0xFFFF, 5, 0xFFFF, 3, 0xFFFF, 1}),
                   nullptr);
  EXPECT_TRUE(reader.zones_decrease);
  EXPECT_EQ(reader.zone_before, 5);
  EXPECT_EQ(reader.zone_after, 3);
  EXPECT_EQ(reader.entries, 5u);

  // A marker-valued net number is no zone marker.
  index_reader nets;
  read_index_piece(&nets, le_words({0xFFFF, 2, 0xFFFE, 0xFFFF, 0xFFFF, 2, 1}), nullptr);
  EXPECT_FALSE(nets.zones_decrease);
}

// The count of the half rule and the summary, from bytes and from a file,
// and the listing --list prints: the same nodes as the lookup reads.
TEST(IndexReader, CountsAndPrintsFilesAsTheLookupReadsThem) {
  struct file_case {
    std::string bytes;
    unsigned long listed;
    std::string printed;
    const char* note;
  };
  const file_case cases[] = {
      {"", 0, "", nullptr},
      {le_words({0xFFFF, 1, 0xFFFE, 100, 4}), 3, "1:1/0\n1:100/0\n1:100/4\n", nullptr},
      {le_words({7, 0xFFFF, 2}) + '\x01', 2, "0:0/7\n2:2/0\n",
       "a stray byte at the end, not part of any entry"},
      {le_words({0xFFFF, 3, 0xFFFF}), 1, "3:3/0\n", "ends with a zone marker without its number"},
      {le_words({0xFFFF, 3, 0xFFFE}), 1, "3:3/0\n", "ends with a net marker without its number"},
  };
  temp_dir tmp;
  const std::string path = tmp.file("INDEX.NLX");
  const std::string out_path = tmp.file("out.txt");
  for (const file_case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.bytes);
    EXPECT_EQ(listed_entries(c.bytes), c.listed) << shown;
    write_file(path, c.bytes);
    unsigned long count = 99;
    std::string error;
    EXPECT_TRUE(count_listed_nodes(path.c_str(), &count, &error)) << error;
    EXPECT_EQ(count, c.listed) << shown;

    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    index_reader reader;
    EXPECT_TRUE(print_index_nodes(path.c_str(), out, &reader, &error)) << error;
    std::fclose(out);
    EXPECT_EQ(read_file(out_path), c.printed) << shown;
    const char* note = index_end_note(index_reader_end(&reader));
    EXPECT_EQ(note == nullptr ? "" : std::string(note), c.note == nullptr ? "" : c.note) << shown;
  }

  // A file that is not there, or not a regular file, is not read.
  unsigned long count = 0;
  std::string error;
  EXPECT_FALSE(count_listed_nodes(tmp.file("none.nlx").c_str(), &count, &error));
  EXPECT_NE(error.find("; its nodes cannot be counted"), std::string::npos) << error;
  std::filesystem::create_directory(tmp.file("dir.nlx"));
  index_reader reader;
  error.clear();
  EXPECT_FALSE(print_index_nodes(tmp.file("dir.nlx").c_str(), nullptr, &reader, &error));
  EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
}

}  // namespace
