#include "mknlx/compile.h"
#include "nlx/index_reader.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint16_t> compiled_words(std::string_view text, nodelist_index* index) {
  compile_nodelist("f.txt", text, index);
  return ordered_index_words(index);
}

// Every keyword in mixed case, comments, CR LF and LF line ends, code page
// 437 bytes, zone 2 before zone 1, a point section, one line of every
// fault, and a line after the Ctrl-Z that must not be read.
constexpr std::string_view FIXTURE =
    ";A FidoNet nodelist for the tests\r\n"                        // 1
    "Host,100,Too_Early,Nowhere,Nobody,-Unpublished-,300\r\n"      // 2
    "zone,2,Europe,Somewhere,Zone_Coord,49-1-1,9600,CM\r\n"        // 3
    ",1,Zone_Node,Somewhere,Someone,49-1-2,9600\r\n"               // 4
    ";S the region and its nodes\r\n"                              // 5
    "Region,24,Region_24,Somewhere,Region_Coord,49-2-1,9600\r\n"   // 6
    ",5,Region_Node,M\x81nchen,J\x94rg_M\xFCller,49-2-2,9600\r\n"  // 7
    "HOST,2401,Net_2401,Somewhere,Net_Coord,49-3-1,9600\r\n"       // 8
    "hub,100,Hub_100,Somewhere,Hub_Coord,49-3-2,9600\r\n"          // 9
    "Pvt,101,Private,Somewhere,Sysop,-Unpublished-,300\r\n"        // 10
    "Hold,102,Held,Somewhere,Sysop,49-3-3,9600\r\n"                // 11
    "Down,103,Down,Somewhere,Sysop,49-3-4,9600\r\n"                // 12
    ",104,Plain,Somewhere,Sysop,49-3-5,9600\r\n"                   // 13
    "Hots,105,Typo,Somewhere,Sysop,49-3-6,9600\r\n"                // 14
    "Hub,,No_Number,Somewhere,Sysop,49-3-7,9600\r\n"               // 15
    "Host\r\n"                                                     // 16
    ",12a,Letters,Somewhere,Sysop,49-3-8,9600\r\n"                 // 17
    "Pvt,70000,Too_Big,Somewhere,Sysop,-Unpublished-,300\r\n"      // 18
    ",65534,Marker,Somewhere,Sysop,49-3-9,9600\r\n"                // 19
    "Hold,65535,Marker,Somewhere,Sysop,49-3-10,9600\r\n"           // 20
    "\r\n"                                                         // 21
    "Zone,1,North_America,Somewhere,Zone_Coord,1-1-1,9600\n"       // 22
    "Host,65535,Top_Net,Somewhere,Net_Coord,1-1-2,9600\n"          // 23
    "Boss,1:65535/7\r\n"                                           // 24
    ",1,Point_One,Somewhere,Sysop,-Unpublished-,300\r\n"           // 25
    "Point,2,Point_Two,Somewhere,Sysop,-Unpublished-,300\r\n"      // 26
    "Host,200,Net_200,Somewhere,Net_Coord,1-2-1,9600\r\n"          // 27
    ",3,Node_3,Somewhere,Sysop,1-2-2,9600\r\n"                     // 28
    "\x1A"
    "Host,999,After_The_End,Somewhere,Sysop,1-9-9,9600\r\n";

const std::vector<std::uint16_t> FIXTURE_WORDS = {
    0xFFFF, 1,  0xFFFE, 65535,  0xFFFE, 200, 3,   0xFFFF, 2,   1,
    0xFFFE, 24, 5,      0xFFFE, 2401,   100, 101, 102,    103, 104,
};

TEST(CompileNodelist, FixtureGivesIndexWordByWord) {
  nodelist_index index;
  EXPECT_EQ(compiled_words(FIXTURE, &index), FIXTURE_WORDS);
  EXPECT_EQ(index.zones, 2u);
  EXPECT_EQ(index.nets, 4u);
  EXPECT_EQ(index.nodes, 8u);

  struct expected_skip {
    unsigned long line;
    line_fault fault;
  };
  const expected_skip expected[] = {
      {2, line_fault::before_first_zone}, {14, line_fault::unknown_keyword},
      {15, line_fault::missing_number},   {16, line_fault::missing_number},
      {17, line_fault::bad_number},       {18, line_fault::number_too_large},
      {19, line_fault::node_is_marker},   {20, line_fault::node_is_marker},
  };
  ASSERT_EQ(index.skipped.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(index.skipped[i].line, expected[i].line) << i;
    EXPECT_EQ(index.skipped[i].fault, expected[i].fault) << i;
  }
}

TEST(CompileNodelist, BadLineMessages) {
  struct bad_line {
    std::string_view text;  // follows a Zone line, so it is line 2
    std::string_view message;
    bool drops;  // a refused Zone, Region or Host line: the ",9" below goes too
  };
  const bad_line cases[] = {
      {"Hots,5,x", "f.txt:2: unknown keyword \"Hots\"", false},
      // The message keeps the bytes; they are masked where it is shown.
      {"\x1B[2J,5", "f.txt:2: unknown keyword \"\x1B[2J\"", false},
      {"Averyveryveryveryverylongkeywordthatgoeson,5",
       "f.txt:2: unknown keyword \"Averyveryveryveryverylongkeyword...\"", false},
      {"Ho\x7fst,5", "f.txt:2: unknown keyword \"Ho\x7fst\"", false},
      {"Ho st,5", "f.txt:2: unknown keyword \"Ho st\"", false},
      {"Averyveryveryveryverylongkeyword,5",
       "f.txt:2: unknown keyword \"Averyveryveryveryverylongkeyword\"", false},
      {"Hub,,x", "f.txt:2: Hub entry without a number", false},
      {"Host",
       "f.txt:2: Host entry without a number; the entries below it are left out up to the next "
       "Zone, Region or Host line",
       true},
      {"Host,123x",
       "f.txt:2: Host number \"123x\" is not a decimal number; the entries below it are left out "
       "up to the next Zone, Region or Host line",
       true},
      {",12a,x", "f.txt:2: node number \"12a\" is not a decimal number", false},
      {"Zone,-1",
       "f.txt:2: Zone number \"-1\" is not a decimal number; the entries below it are left out up "
       "to the next Zone line",
       true},
      {"Zone,2\r\x01",
       "f.txt:2: Zone number \"2\r\x01\" is not a decimal number; the entries below it are left "
       "out up to the next Zone line",
       true},
      {"Down,+7", "f.txt:2: Down number \"+7\" is not a decimal number", false},
      {"Region,70000",
       "f.txt:2: Region number 70000 is above 65535; the entries below it are left out up to the "
       "next Zone or Region line",
       true},
      {",99999999999999999999", "f.txt:2: node number 99999999999999999999 is above 65535", false},
      {",65536", "f.txt:2: node number 65536 is above 65535", false},
      // 2^64 + 1: never taken as the node 1 that it wraps around to
      {",18446744073709551617", "f.txt:2: node number 18446744073709551617 is above 65535", false},
      {"Pvt,65534",
       "f.txt:2: Pvt number 65534 cannot be indexed (65534 and 65535 are index markers)", false},
      {",65535", "f.txt:2: node number 65535 cannot be indexed (65534 and 65535 are index markers)",
       false},
  };
  for (const bad_line& c : cases) {
    nodelist_index index;
    const std::string text = "Zone,1\n" + std::string(c.text) + "\n,9\n";
    // The bad line is left out; the line after it still compiled unless
    // the bad line was the net or zone it belongs to.
    const std::vector<std::uint16_t> expected =
        c.drops ? std::vector<std::uint16_t>{0xFFFF, 1} : std::vector<std::uint16_t>{0xFFFF, 1, 9};
    EXPECT_EQ(compiled_words(text, &index), expected) << c.text;
    EXPECT_EQ(index.dropped, c.drops ? 1u : 0u) << c.text;
    ASSERT_EQ(index.skipped.size(), 1u) << c.text;
    EXPECT_EQ(index.skipped[0].message, c.message);
  }

  nodelist_index early;
  compile_nodelist("f.txt", "Hub,5\nZone,1\n", &early);
  ASSERT_EQ(early.skipped.size(), 1u);
  EXPECT_EQ(early.skipped[0].message, "f.txt:1: Hub entry before the first Zone line");
}

TEST(CompileNodelist, BoundaryNumbersCompile) {
  nodelist_index index;
  // Markers take any number after them; blanks around a field are ignored;
  // an explicit node 0 is written like any node.
  const std::string_view text =
      "Zone,0\n"
      "Zone,65535\n"
      "Host,65534\n"
      "Hub,65533\n"
      "Region, 00012 ,x\n"
      "  ,0,x\n"
      ";comment\n"
      "   \n";
  EXPECT_EQ(
      compiled_words(text, &index),
      (std::vector<std::uint16_t>{0xFFFF, 0, 0xFFFF, 65535, 0xFFFE, 65534, 65533, 0xFFFE, 12, 0}));
  EXPECT_TRUE(index.skipped.empty());
}

TEST(CompileNodelist, PointSectionsAreLeftOut) {
  nodelist_index index;
  const std::string_view text =
      "Boss,2:240/5\n"  // a point list before any Zone is no error
      ",1,Point\n"
      "Zone,2\n"
      ",7\n"
      "Boss,2:2/7\n"
      ",1\n"
      "Pvt,2\n"
      "Hub,3\n"
      "Point,4\n"
      "Region,20\n"  // back to the nodelist
      ",8\n"
      "Point,9\n"  // a point outside a Boss section
      "Boss,2:20/8\n"
      ",1\n"
      "Zone,3\n"  // back to the nodelist
      ",1\n";
  EXPECT_EQ(compiled_words(text, &index),
            (std::vector<std::uint16_t>{0xFFFF, 2, 7, 0xFFFE, 20, 8, 0xFFFF, 3, 1}));
  EXPECT_TRUE(index.skipped.empty());
  EXPECT_EQ(index.nodes, 3u);
}

TEST(CompileNodelist, FilesMergeInStableZoneOrder) {
  nodelist_index index;
  compile_nodelist("a.txt", "Zone,2\n,1\nZone,1\n,2\n", &index);
  // Each file needs its own Zone line: b.txt's first entry is not taken
  // to belong to a.txt's last zone.
  compile_nodelist("b.txt", ",9\nZone,1\n,3\nHost,5\n", &index);
  compile_nodelist("c.txt", "Zone,65535\nZone,32768\n,4\n", &index);
  EXPECT_EQ(ordered_index_words(&index),
            (std::vector<std::uint16_t>{0xFFFF, 1, 2, 0xFFFF, 1, 3, 0xFFFE, 5, 0xFFFF, 2, 1, 0xFFFF,
                                        32768, 4, 0xFFFF, 65535}));
  ASSERT_EQ(index.skipped.size(), 1u);
  EXPECT_EQ(index.skipped[0].message, "b.txt:1: node entry before the first Zone line");
}

TEST(CompileNodelist, RefusedZoneRegionHostLeaveOutTheEntriesBelow) {
  // Each refused line takes the entries below it along, up to the next
  // good line of its level or above; a refused line inside a stretch that
  // is being left out can only widen it.
  const std::string_view text =
      "Zone,1\n"
      "Host,10\n"
      ",1\n"
      "Host,123x\n"  // 4: refused Host
      ",2\n"         //    left out: would be filed under net 10
      "Hub,3\n"      //    left out
      "Host,20\n"    // 7: back
      ",4\n"
      "Region,5y\n"  // 9: refused Region
      ",5\n"         //    left out
      "Host,30\n"    //    a Host is below a Region: left out
      ",6\n"         //    left out
      "Region,7\n"   // 13: back
      ",7\n"
      "Zone,2x\n"     // 15: refused Zone
      "Region,8\n"    //    left out
      "Host,9q\n"     // 17: refused inside, still reported
      ",8\n"          //    left out
      "Boss,1:7/7\n"  //    a point section is left out as always
      ",1\n"
      "Zone,3\n"  // 21: back
      ",9\n";
  nodelist_index index;
  EXPECT_EQ(compiled_words(text, &index),
            (std::vector<std::uint16_t>{0xFFFF, 1, 0xFFFE, 10, 1, 0xFFFE, 20, 4, 0xFFFE, 7, 7,
                                        0xFFFF, 3, 9}));
  EXPECT_EQ(index.dropped, 7u);
  std::vector<unsigned long> lines;
  for (const skipped_line& s : index.skipped)
    lines.push_back(s.line);
  EXPECT_EQ(lines, (std::vector<unsigned long>{4, 9, 15, 17}));
}

TEST(CompileNodelist, LineEndsAndMinimalLines) {
  // CR CR LF ends a line like CR LF; a line needs only keyword and number.
  nodelist_index index;
  EXPECT_EQ(compiled_words("Zone,2\r\r\nHost,5\r\n,7\r\r\r\nZone,3\n,1", &index),
            (std::vector<std::uint16_t>{0xFFFF, 2, 0xFFFE, 5, 7, 0xFFFF, 3, 1}));
  EXPECT_TRUE(index.skipped.empty());
}

TEST(CompileNodelist, PiecesCompileAsTheTextTheyMakeTogether) {
  // Lines run on from one piece into the next; line numbers go on.
  nodelist_index index;
  compile_nodelist(
      "f.txt",
      std::vector<std::string_view>{"Zone,1\r\n,", "5\r\nHo", "", "st,7\r", "\nHots,1\n,8"},
      &index);
  EXPECT_EQ(ordered_index_words(&index), (std::vector<std::uint16_t>{0xFFFF, 1, 5, 0xFFFE, 7, 8}));
  ASSERT_EQ(index.skipped.size(), 1u);
  EXPECT_EQ(index.skipped[0].message, "f.txt:4: unknown keyword \"Hots\"");
}

TEST(CompileNodelist, LinesRunningOnReadTheSameInPlaceOrCopied) {
  // The fixture cut at every byte into pieces of one stretch of memory
  // (a line running on is read in place) and into pieces held apart (it
  // is copied, once or twice): always the index and messages of the whole.
  nodelist_index whole;
  const std::vector<std::uint16_t> expected = compiled_words(FIXTURE, &whole);
  const std::string text(FIXTURE);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string head = text.substr(0, cut);
    const std::string after = text.substr(cut);
    const std::string middle = text.substr(cut, 7);
    const std::string tail = text.substr(std::min(cut + 7, text.size()));
    const std::string_view in_place(text);
    const std::vector<std::vector<std::string_view>> cuttings = {
        {in_place.substr(0, cut), in_place.substr(cut)},
        {head, after},
        {head, middle, tail},
        {in_place.substr(0, cut), middle, in_place.substr(std::min(cut + 7, text.size()))},
    };
    for (std::size_t c = 0; c < cuttings.size(); ++c) {
      nodelist_index index;
      compile_nodelist("f.txt", cuttings[c], &index);
      EXPECT_EQ(ordered_index_words(&index), expected) << "cut " << cut << ", cutting " << c;
      ASSERT_EQ(index.skipped.size(), whole.skipped.size()) << "cut " << cut << ", cutting " << c;
      for (std::size_t i = 0; i < index.skipped.size(); ++i)
        EXPECT_EQ(index.skipped[i].message, whole.skipped[i].message) << "cut " << cut;
    }
  }
}

TEST(CompileNodelist, SkipsAByteOrderMarkBeforeTheFirstLine) {
  for (std::string_view text : {"\xEF\xBB\xBF;A list\r\nZone,1\r\n", "\xEF\xBB\xBFZone,1\r\n"}) {
    nodelist_index index;
    EXPECT_EQ(compiled_words(text, &index), (std::vector<std::uint16_t>{0xFFFF, 1}));
    EXPECT_TRUE(index.skipped.empty());
  }
  // Elsewhere it is no mark but bytes of the line.
  nodelist_index index;
  compiled_words("Zone,1\r\n\xEF\xBB\xBF,2\r\n", &index);
  EXPECT_EQ(index.skipped.size(), 1u);
}

TEST(IndexFileBytes, LowByteFirst) {
  EXPECT_EQ(index_file_bytes({0xFFFF, 1, 0xFFFE, 0x1234, 0x001A}),
            le_words({0xFFFF, 1, 0xFFFE, 0x1234, 0x001A}));
  EXPECT_EQ(index_file_bytes({0x0A0D}), std::string("\x0D\x0A"));
}

TEST(ListIndexNodes, RoundTripGivesTheNodelistsNodes) {
  nodelist_index index;
  compile_nodelist("f.txt", FIXTURE, &index);
  std::vector<listed_node> nodes;
  EXPECT_EQ(list_index_nodes(index_file_bytes(ordered_index_words(&index)), &nodes),
            index_end::clean);
  const std::vector<listed_node> expected = {
      {1, 1, 0},      {1, 65535, 0},  {1, 200, 0},    {1, 200, 3},    {2, 2, 0},
      {2, 2, 1},      {2, 24, 0},     {2, 24, 5},     {2, 2401, 0},   {2, 2401, 100},
      {2, 2401, 101}, {2, 2401, 102}, {2, 2401, 103}, {2, 2401, 104},
  };
  EXPECT_EQ(nodes, expected);
}

}  // namespace
