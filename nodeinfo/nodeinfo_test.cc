// The built nodeinfo, run in temporary directories: its command line,
// exit statuses and messages, lists found as mknlx finds them (the newest
// edition beside a base name across the year end, a zipped edition), and
// its agreement with nodechk over the index that mknlx compiles.
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "nodeinfo/list_feed.h"
#include "nodeinfo/test_fixture.h"
#include "tests/test_lists.h"
#include "tests/test_support.h"

namespace {

using json = nlohmann::json;

// The program goes in front of the arguments, since run_program takes the whole command as one
// vector. The working directory is the test's own, so relative list names, editions looked for by
// base name and files written by mknlx all stay inside it.
run_result run_in(const std::string& dir, const std::string& program,
                  std::vector<std::string> args) {
  args.insert(args.begin(), program);
  run_options options;
  options.cwd = dir;
  return run_program(args, options);
}

// The arguments come by value, so a row of a case table keeps its own copy and can still be shown
// in a failure message after the run.
run_result nodeinfo(const std::string& dir, std::vector<std::string> args) {
  return run_in(dir, NODEINFO_PATH, std::move(args));
}

// Each line is parsed by itself and json::parse throws on text that is not JSON, so a stray
// message on standard output fails the test that reads it.
std::vector<json> json_lines(const std::string& text) {
  std::vector<json> objects;
  for (const std::string& line : text_lines(text))
    objects.push_back(json::parse(line));
  return objects;
}

// A directory holding the fixture as NODELIST.TXT.
struct fixture_dir {
  // As a member, dir is built before the constructor body runs, so the body already has a
  // directory to write into.
  temp_dir dir;
  fixture_dir() { write_file(dir.file("NODELIST.TXT"), fixture_list()); }
};

TEST(Nodeinfo, ExitStatusSaysWhetherEverythingAskedWasFound) {
  fixture_dir f;
  struct status_case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<status_case> cases = {
      {{"-l", "NODELIST.TXT", "2:2448/1", "2:2448/2.1"}, 0},
      {{"-l", "NODELIST.TXT", "2:2448/*"}, 0},
      {{"-lNODELIST.TXT", "2:2448/1", "2:2448/9"}, 2},
      {{"-l", "NODELIST.TXT", "9:*/*"}, 2},
      {{"-l", "NODELIST.TXT", "--sysop", "ada"}, 0},
      {{"-l", "NODELIST.TXT", "--sysop", "nobody at all"}, 2},
      {{"-l", "NODELIST.TXT", "2:2448/9", "not-an-address"}, 1},  // an error beats "not found"
      {{"-l", "MISSING.TXT", "2:2448/1"}, 1},
      {{"2:2448/1"}, 1},  // no NODELIST edition here
      {{"-l", "NODELIST.TXT"}, 1},
      {{"-l", "NODELIST.TXT", "--sysop", "x", "2:2448/1"}, 1},
      {{"-l", "NODELIST.TXT", "--sysop", ""}, 1},
      {{"-l", "NODELIST.TXT", "--frobnicate", "2:2448/1"}, 1},
      {{"-l"}, 1},
      {{"--help"}, 0},
      {{"-h"}, 0},
      {{"--version"}, 0},
      {{"-l", "NODELIST.TXT", "--sysop", "ada", "--sysop", "bert"}, 1},
      {{"--version", "extra"}, 1},
      {{"-l", "NODELIST.TXT", "2:2448/1", "--help"}, 1},
  };
  for (const status_case& c : cases) {
    const run_result r = nodeinfo(f.dir.path, c.args);
    std::string shown;
    for (const std::string& a : c.args)
      shown += a + " ";
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
  }
}

// Editions as the network publishes them, with their CRC.
const std::string DAY_360 = ";A FidoNet Nodelist for Friday, December 26, 2025 -- Day number 360";
// The day text stops before the CRC field. Lists get theirs through edition_text, while the
// nodediff used further down appends its field by hand.
const std::string DAY_002 = ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002";
// The two bodies differ in the last line only, so the system name in an answer tells which edition
// was read.
const std::string BODY_360 =
    "Zone,2,Zone_Two,Europe,ZC,-Unpublished-,300,CM\r\n"
    "Host,2448,Net_Hanse,Hamburg_DE,NC,-Unpublished-,300,CM\r\n"
    ",1,Old_Name,Hamburg_DE,Ada_Sysop,-Unpublished-,300,CM\r\n";
const std::string BODY_002 =
    "Zone,2,Zone_Two,Europe,ZC,-Unpublished-,300,CM\r\n"
    "Host,2448,Net_Hanse,Hamburg_DE,NC,-Unpublished-,300,CM\r\n"
    ",1,New_Name,Hamburg_DE,Ada_Sysop,-Unpublished-,300,CM,IBN:new.example\r\n";

// --help is read in a terminal of 80 columns: no line of it runs past.
TEST(Nodeinfo, HelpFitsEightyColumns) {
  fixture_dir f;
  const run_result r = nodeinfo(f.dir.path, {"--help"});
  ASSERT_EQ(r.status, 0);
  for (const std::string& line : text_lines(r.out))
    EXPECT_LE(line.size(), 80U) << line;
}

// --help and --version are options only alone, as the other tools take
// them; --sysop is given once.
TEST(Nodeinfo, OptionsThatStandAloneOrComeOnce) {
  fixture_dir f;
  struct option_case {
    std::vector<std::string> args;
    std::string message;  // the first line on standard error
  };
  const std::vector<option_case> cases = {
      {{"-l", "NODELIST.TXT", "--sysop", "ada", "--sysop", "bert"},
       "nodeinfo: --sysop may be given only once"},
      {{"--version", "extra"}, "nodeinfo: --version takes no other argument"},
      {{"--help", "--version"}, "nodeinfo: --help takes no other argument"},
      {{"-l", "NODELIST.TXT", "2:2448/1", "-h"}, "nodeinfo: -h takes no other argument"},
      {{}, "nodeinfo: no address given"},
      {{"-l", "NODELIST.TXT"}, "nodeinfo: no address given"},
      {{"2:2448/1", "-l"}, "nodeinfo: option -l needs a list"},
      {{"-l", "", "2:2448/1"}, "nodeinfo: option -l needs a list, not an empty name"},
      {{"-l", "NODELIST.TXT", "-l", "", "2:2448/1"},
       "nodeinfo: option -l needs a list, not an empty name"},
      {{"-l", "NODELIST.TXT", "--sysop"}, "nodeinfo: option --sysop needs a text"},
      {{"-l", "NODELIST.TXT", "-x", "2:2448/1"}, "nodeinfo: unknown option -x"},
  };
  for (const option_case& c : cases) {
    const run_result r = nodeinfo(f.dir.path, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(text_lines(r.err).at(0), c.message);
    EXPECT_NE(r.err.find("usage: nodeinfo"), std::string::npos) << r.err;
  }
}

// A list named twice, however the name reaches its file, is searched
// once: each entry is given once and the list named once.
TEST(Nodeinfo, AListNamedTwiceIsSearchedOnce) {
  fixture_dir f;
  // This edition stands beside NODELIST.TXT so that the base name NODELIST and the full name
  // NODELIST.002 reach the same file.
  write_file(f.dir.file("NODELIST.002"), edition_text(DAY_002, BODY_002));
  struct twice_case {
    std::vector<std::string> args;
    std::vector<std::string> out;
    std::string note;
  };
  // The rows repeat a list by another path, by base name and then full name, and by the very same
  // name. The first row shows which spelling is used where: the answer names the list as first
  // given, NODELIST.TXT, and the note names the repeat, ./NODELIST.TXT.
  const std::vector<twice_case> cases = {
      {{"-l", "NODELIST.TXT", "-l", "./NODELIST.TXT", "2:2448/9"},
       {"2:2448/9  not listed in NODELIST.TXT"},
       "nodeinfo: ./NODELIST.TXT: named more than once; searched once"},
      {{"-l", "NODELIST", "-l", "NODELIST.002", "2:2448/9"},
       {"2:2448/9  not listed in NODELIST.002"},
       "nodeinfo: NODELIST.002: named more than once; searched once"},
      {{"--json", "-l", "NODELIST.002", "-l", "NODELIST.002", "2:2448/*"},
       {R"({"address":"2:2448/0","line":3})", R"({"address":"2:2448/1","line":4})"},
       "nodeinfo: NODELIST.002: named more than once; searched once"},
  };
  for (const twice_case& c : cases) {
    const run_result r = nodeinfo(f.dir.path, c.args);
    // The note does not change the status: the JSON row finds its two entries and gives 0, while
    // the text rows ask for the unlisted 2:2448/9 and give 2.
    EXPECT_EQ(r.status, c.args.front() == "--json" ? 0 : 2) << r.err;
    std::vector<std::string> out = text_lines(r.out);
    // The answers are cut down to address and line before the comparison. This json type sorts its
    // keys, so dump() writes address before line, just as the expected strings do. The pattern
    // takes in the Host line itself as node 0.
    if (c.args.front() == "--json")
      for (std::string& line : out) {
        const json j = json::parse(line);
        line = json{{"address", j["address"]}, {"line", j["line"]}}.dump();
      }
    EXPECT_EQ(out, c.out) << c.note;
    // Comparing the whole of standard error also proves that the note is given once and that
    // nothing else is said.
    EXPECT_EQ(text_lines(r.err), std::vector<std::string>{c.note});
  }
}

// The lists that mknlx refuses, nodeinfo refuses with the same message
// (naming nodeinfo), status 1, even when an earlier list has answered
// everything asked.
TEST(Nodeinfo, ListsThatMknlxRefusesAreRefusedWithItsMessage) {
  fixture_dir f;
  const run_result index = run_in(f.dir.path, MKNLX_PATH, {"-o", "INDEX.NLX", "NODELIST.TXT"});
  ASSERT_NE(index.status, 1) << index.err;
  struct refused_case {
    const char* name;
    std::string text;  // "" with INDEX.NLX: the index mknlx wrote
  };
  const std::vector<refused_case> cases = {
      {"MAC.TXT", "Zone,2,Z,L,S,-,300\rHost,2448,N,L,S,-,300\r,1,A,L,S,-,300\r"},
      {"MAC2.TXT", ";A list\rZone,2,Z,L,S,-,300\r"},
      {"EMPTY.TXT", ""},
      {"COMMENTS.TXT", ";A list of comments only\r\n;S nothing else\r\n"},
      {"BINARY.BIN", std::string("\x00\x01\x02\xFE\xFF\x00\x7F\n\x01,\x02", 11)},
      {"INDEX.NLX", ""},
      {"POINTS.TXT",  // Point-form pointlist without its Zone line
       "Region,24,R,L,S,-,300\r\nHost,2448,N,L,S,-,300\r\n,1,A,L,S,-,300\r\n"
       "Point,1,P,L,S,-,300\r\n"},
      {"LIST.ARJ", std::string("\x60\xEA") + std::string(40, '\x01')},
      {"CTRL_Z.TXT", ";A list that a Ctrl-Z ends in its first line\x1A\r\nZone,2,Z,L,S,-,300\r\n"},
  };
  for (const refused_case& c : cases) {
    if (std::string_view(c.name) != "INDEX.NLX")
      write_file(f.dir.file(c.name), c.text);
    const run_result compiled = run_in(f.dir.path, MKNLX_PATH, {"-o", "OUT.NLX", c.name});
    EXPECT_EQ(compiled.status, 1) << c.name;
    const std::string prefix = "mknlx: ";
    const std::string suffix = " (no index written)";
    const std::vector<std::string> said = text_lines(compiled.err);
    ASSERT_TRUE(said.size() == 1 && said[0].starts_with(prefix) && said[0].ends_with(suffix))
        << compiled.err;
    std::string message =
        said[0].substr(prefix.size(), said[0].size() - prefix.size() - suffix.size());
    for (std::size_t at = message.find("mknlx"); at != std::string::npos;
         at = message.find("mknlx", at))
      message.replace(at, 5, "nodeinfo");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-l", c.name, "2:2448/1"},
          std::vector<std::string>{"--no-crc", "-l", "NODELIST.TXT", "-l", c.name, "2:2448/1"},
          std::vector<std::string>{"-l", "NODELIST.TXT", "-l", c.name, "--sysop", "ada"}}) {
      const run_result r = nodeinfo(f.dir.path, args);
      EXPECT_EQ(r.status, 1) << c.name;
      EXPECT_EQ(text_lines(r.err), std::vector<std::string>{"nodeinfo: " + message}) << c.name;
      EXPECT_TRUE(r.out.empty()) << c.name << "\n" << r.out;
    }
  }
}

TEST(Nodeinfo, ABadAddressIsNamedAndTheOthersAreStillAnswered) {
  fixture_dir f;
  const run_result r =
      nodeinfo(f.dir.path, {"--json", "-l", "NODELIST.TXT", "2:2448/1", "2448/1", "2:2448/9"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nodeinfo: 2448/1: not an address"), std::string::npos) << r.err;
  const std::vector<json> answers = json_lines(r.out);
  ASSERT_EQ(answers.size(), 2U) << r.out;
  EXPECT_EQ(answers[0]["address"], "2:2448/1");
  EXPECT_EQ(answers[0]["listed"], true);
  EXPECT_EQ(answers[1], json::parse(R"({"address":"2:2448/9","domain":null,"listed":false})"));
}

// Answers follow the command line, not the order of the list. A pattern is expanded in its place:
// 2:2448/2.* gives the node first and then its points 1 and 2. The domain in 2:2448/9@fidonet is
// dropped from the answer.
TEST(Nodeinfo, JsonLinesInTheOrderAsked) {
  fixture_dir f;
  const run_result r = nodeinfo(
      f.dir.path, {"--json", "-l", "NODELIST.TXT", "3:633/384", "2:2448/2.*", "2:2448/9@fidonet"});
  EXPECT_EQ(r.status, 2);
  std::vector<std::string> addresses;
  for (const json& j : json_lines(r.out))
    addresses.push_back(j["address"]);
  EXPECT_EQ(addresses, (std::vector<std::string>{"3:633/384", "2:2448/2", "2:2448/2.1",
                                                 "2:2448/2.2", "2:2448/9"}));
  const json harbour = json_lines(r.out)[0];
  EXPECT_EQ(harbour["list"], "NODELIST.TXT");
  EXPECT_EQ(harbour["region"], 3);
  // An entry without a hub still has the member, as null, so a reader of the JSON can count on the
  // key.
  EXPECT_EQ(harbour["hub"], nullptr);
  // The line number is looked up in the fixture text, so lines can be added to the fixture without
  // changing this test.
  EXPECT_EQ(harbour["line"], fixture_line_of("Harbour BBS"));
}

TEST(Nodeinfo, TextBlocksAndTheListsOfAnUnlistedAddress) {
  fixture_dir f;
  write_file(f.dir.file("POINTS.TXT"), "Boss,2:2448/4\r\n,1,Dora_Point,Hamburg_DE,Dora,-,300\r\n");
  const run_result r =
      nodeinfo(f.dir.path, {"-l", "NODELIST.TXT", "-l", "POINTS.TXT", "2:2448/4.1", "2:2448/4.2"});
  EXPECT_EQ(r.status, 2);
  // Underscores are shown as spaces, and both the phone written as "-" and the missing flags
  // appear as "-". A blank line parts the two answers, and the unlisted address names the lists
  // searched in the order of their -l options.
  EXPECT_EQ(text_lines(r.out), (std::vector<std::string>{
                                   "2:2448/4.1  Point",
                                   "  system    Dora Point",
                                   "  location  Hamburg DE",
                                   "  sysop     Dora",
                                   "  phone     -",
                                   "  speed     300",
                                   "  flags     -",
                                   "  route     zone 2, boss 2:2448/4",
                                   "  list      POINTS.TXT line 2",
                                   "",
                                   "2:2448/4.2  not listed in NODELIST.TXT, POINTS.TXT",
                               }));
}

// Two networks' lists that both hold 1:100/1: the domain of an address
// says which answers, by the domain -l names or the list's first line.
TEST(Nodeinfo, AnAddressWithADomainIsAnsweredByItsNetworksLists) {
  temp_dir dir;
  write_file(dir.file("FIDO.TXT"),
             ";A FidoNet Nodelist for Friday, January 1, 2027\r\n"
             "Zone,1,Z,L,S,-,300\r\nHost,100,N,L,S,-,300\r\n,1,Fido_One,L,S,-,300\r\n");
  write_file(dir.file("OTHER.TXT"),
             ";A  Nodelist of no name\r\n"
             "Zone,1,Z,L,S,-,300\r\nHost,100,N,L,S,-,300\r\n,1,Other_One,L,S,-,300\r\n"
             ",2,Other_Two,L,S,-,300\r\n");
  write_file(dir.file("a=b"), read_file(dir.file("OTHER.TXT")));
  struct domain_case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> first_lines;  // of the blocks
    std::string err;                       // found in standard error
  };
  const std::vector<domain_case> cases = {
      {{"-l", "FIDO.TXT", "-l", "othernet=OTHER.TXT", "1:100/1@othernet", "1:100/1"},
       0,
       {"1:100/1@othernet  Node", "1:100/1@fidonet  Node"},
       ""},
      {{"-l", "FIDO.TXT", "-lOtherNet=OTHER.TXT", "1:100/1@OTHERNET"},
       0,
       {"1:100/1@othernet  Node"},
       ""},
      // Without a domain for OTHER.TXT its network is not known: it answers
      // any domain, after the lists before it.
      {{"-l", "FIDO.TXT", "-l", "OTHER.TXT", "1:100/1@othernet", "1:100/2@fidonet"},
       0,
       {"1:100/1  Node", "1:100/2  Node"},
       ""},
      {{"-l", "FIDO.TXT", "-l", "othernet=OTHER.TXT", "1:100/2@fidonet", "1:100/2"},
       2,
       {"1:100/2@fidonet  not listed in FIDO.TXT", "1:100/2@othernet  Node"},
       ""},
      {{"-l", "FIDO.TXT", "-l", "othernet=OTHER.TXT", "1:100/1@tqwnet", "1:100/1@fidonet"},
       1,
       {"1:100/1@fidonet  Node"},
       "nodeinfo: 1:100/1@tqwnet: no list of the network tqwnet"},
      {{"-l", "./a=b", "1:100/2"}, 0, {"1:100/2  Node"}, ""},
      {{"-l", "my net=OTHER.TXT", "1:100/2"}, 1, {}, "\"my net\" is no network's domain"},
      {{"-l", "fidonet=", "1:100/2"}, 1, {}, "fidonet=: the list's name is empty"},
      {{"--binkd", "--json", "-l", "FIDO.TXT"}, 1, {}, "--binkd takes no --json"},
      {{"--binkd", "--sysop", "x", "-l", "FIDO.TXT"}, 1, {}, "--binkd takes no --sysop"},
  };
  for (const domain_case& c : cases) {
    const run_result r = nodeinfo(dir.path, c.args);
    std::string shown;
    for (const std::string& a : c.args)
      shown += a + " ";
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    std::vector<std::string> first_lines;
    bool next_is_first = true;
    for (const std::string& line : text_lines(r.out)) {
      if (next_is_first)
        first_lines.push_back(line);
      next_is_first = line.empty();
    }
    EXPECT_EQ(first_lines, c.first_lines) << shown;
    if (c.err.empty())
      EXPECT_EQ(r.err, "") << shown;
    else
      EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << r.err;
  }
  const run_result j =
      nodeinfo(dir.path, {"--json", "-l", "FIDO.TXT", "1:100/1", "1:100/9@fidonet"});
  const std::vector<json> lines = json_lines(j.out);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0]["domain"], "fidonet");
  EXPECT_EQ(lines[1], json::parse(R"({"address":"1:100/9","domain":"fidonet","listed":false})"));
}

// --binkd: standard output holds node lines alone; an address no list has
// is said on standard error; status 2 when no line was written.
TEST(Nodeinfo, BinkdLinesAndTheirStatus) {
  temp_dir dir;
  write_file(dir.file("FIDO.TXT"),
             ";A FidoNet Nodelist for Friday, January 1, 2027\r\n"
             "Zone,2,Z,L,S,-,300\r\nHost,5020,N,L,S,-,300\r\n"
             ",1,One,L,S,-,300,IBN:one.example\r\nDown,2,Two,L,S,-,300,IBN:two.example\r\n");
  struct binkd_case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<binkd_case> cases = {
      // Each node once, however many addresses give it; the host line has no
      // binkp host.
      {{"2:5020/*", "2:5020/1", "2:5020/2", "2:5020/9"},
       0,
       "node 2:5020/1@fidonet one.example -\n",
       "nodeinfo: 2:5020/9: not listed in FIDO.TXT\n"
       "nodeinfo: 2 entries left out: 1 Down or Hold, 1 with no binkp host\n"},
      {{"2:5020/2"}, 2, "", "nodeinfo: 1 entry left out: 1 Down or Hold\n"},
      {{"2:5020/9@othernet"},
       1,
       "",
       "nodeinfo: 2:5020/9@othernet: no list of the network othernet\n"},
      {{},
       0,
       "node 2:5020/1@fidonet one.example -\n",
       "nodeinfo: 3 entries left out: 1 Down or Hold, 2 with no binkp host\n"},
  };
  for (const binkd_case& c : cases) {
    std::vector<std::string> args = {"--binkd", "-l", "FIDO.TXT"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const run_result r = nodeinfo(dir.path, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(text_lines(r.out), text_lines(c.out));
    EXPECT_EQ(text_lines(r.err), text_lines(c.err));
  }
}

TEST(Nodeinfo, ABaseNameGivesItsNewestEditionAcrossTheYearEnd) {
  temp_dir dir;
  write_file(dir.file("NODELIST.360"), edition_text(DAY_360, BODY_360));
  write_file(dir.file("NODELIST.002"), edition_text(DAY_002, BODY_002));
  // A nodediff beside them is not applied: nodeinfo writes nothing.
  write_file(dir.file("NODEDIFF.009"), DAY_002 + " : 00000\r\nC3\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--json", "2:2448/1"},
        std::vector<std::string>{"--json", "-l", "NODELIST", "2:2448/1"}}) {
    const run_result r = nodeinfo(dir.path, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json_lines(r.out).at(0);
    EXPECT_EQ(j["system"], "New Name");
    EXPECT_EQ(j["list"], "NODELIST.002");
    EXPECT_EQ(j["internet"][0]["host"], "new.example");
  }
  EXPECT_EQ(dir_entries(dir.path),
            (std::vector<std::string>{"NODEDIFF.009", "NODELIST.002", "NODELIST.360"}));

  // The edition reissued beside it, of the same date: the one that the
  // nodediff continues from is read, as mknlx compiles it, and said.
  std::string reissued_body = BODY_002;
  reissued_body.replace(reissued_body.find("New_Name"), 8, "Reissued");
  std::string reissued_first = DAY_002;
  reissued_first.replace(reissued_first.find(" -- "), 0, " (reissued)");
  const std::string reissued = edition_text(reissued_first, reissued_body);
  write_file(dir.file("NODELIST.Z02"), reissued);
  write_file(dir.file("NODEDIFF.009"), reissued.substr(0, reissued.find('\n') + 1) + "C3\r\n");
  const run_result r = nodeinfo(dir.path, {"--json", "2:2448/1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_lines(r.out).at(0)["system"], "Reissued");
  EXPECT_EQ(text_lines(r.err),
            std::vector<std::string>{
                "nodeinfo: NODELIST.Z02 and NODELIST.002 are both editions of January 2, 2026, "
                "but their first lines differ; NODELIST.Z02 is taken: NODEDIFF.009 continues "
                "from it"});
}

TEST(Nodeinfo, CrcsAreCheckedAsMknlxChecksThem) {
  temp_dir dir;
  std::string bad = edition_text(DAY_002, BODY_002);
  bad[bad.find("New_Name")] = 'M';
  write_file(dir.file("NODELIST.002"), bad);
  // The remedy in nodeinfo's terms, whether the list is named or found
  // by its base name (nothing is compiled).
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"2:2448/1"},
        std::vector<std::string>{"-l", "NODELIST.002", "2:2448/1"}}) {
    const run_result r = nodeinfo(dir.path, args);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> said = text_lines(r.err);
    ASSERT_EQ(said.size(), 1U) << r.err;
    EXPECT_TRUE(said[0].starts_with("nodeinfo: NODELIST.002: CRC mismatch, ")) << r.err;
    EXPECT_TRUE(said[0].ends_with(" computed; give --no-crc to read it anyway")) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  const run_result r = nodeinfo(dir.path, {"--no-crc", "--json", "2:2448/1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_lines(r.out).at(0)["system"], "Mew Name");
}

// A list of many blocks, read from its file block by block: the CRC
// covers all of it, even when the address asked is found at its start.
TEST(Nodeinfo, ALongListIsReadToItsEndForItsCrc) {
  std::string body = "Zone,2,Zone_Two,Europe,ZC,-Unpublished-,300,CM\r\n";
  for (int net = 1; net <= 60; ++net) {
    body += "Host," + std::to_string(net) + ",Net,L,NC,-Unpublished-,300,CM\r\n";
    for (int node = 1; node <= 50; ++node)
      body += "," + std::to_string(node) + ",Node_" + std::to_string(net) + "_" +
              std::to_string(node) + ",Somewhere_Far,Sysop_Name,-Unpublished-,300,CM,IBN,INA:n" +
              std::to_string(node) + ".example\r\n";
  }
  const std::string good = edition_text(DAY_002, body);
  ASSERT_GT(good.size(), 3 * std::size_t{65536});
  temp_dir dir;
  write_file(dir.file("LONG.002"), good);
  run_result r = nodeinfo(dir.path, {"--json", "-l", "LONG.002", "2:1/1", "2:60/50", "2:60/51"});
  EXPECT_EQ(r.status, 2) << r.err;
  const std::vector<json> answers = json_lines(r.out);
  ASSERT_EQ(answers.size(), 3U);
  EXPECT_EQ(answers[1]["system"], "Node 60 50");
  EXPECT_EQ(answers[1]["line"], 2 + 60 * 51);
  std::string bad = good;
  bad[bad.size() - 10] = 'X';  // in the last line, blocks after the answers
  write_file(dir.file("LONG.002"), bad);
  r = nodeinfo(dir.path, {"-l", "LONG.002", "2:1/1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("LONG.002: CRC mismatch"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());

  // A Ctrl-Z blocks into the file ends it: what follows is no part of the
  // list, nor of its CRC.
  const std::string cut = good + body + ",51,After_Ctrl_Z,L,S,-,300\r\n";
  write_file(dir.file("LONG.002"), cut);
  r = nodeinfo(dir.path, {"--json", "-l", "LONG.002", "2:60/50", "2:60/51"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(json_lines(r.out).at(0)["line"], 2 + 60 * 51);
}

#if defined(NODEINFO_ARCHIVES)
TEST(Nodeinfo, AZippedEditionIsReadAsMknlxReadsIt) {
  temp_dir dir;
  write_file(dir.file("NODELIST.360"), edition_text(DAY_360, BODY_360));
  write_file(dir.file("NODELIST.Z02"),
             packed({{"NODELIST.002", edition_text(DAY_002, BODY_002)}}, "zip"));
  run_result r = nodeinfo(dir.path, {"--json", "2:2448/1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_lines(r.out).at(0)["list"], "NODELIST.Z02");
  EXPECT_EQ(json_lines(r.out).at(0)["system"], "New Name");
  r = nodeinfo(dir.path, {"--json", "-l", "NODELIST.Z02", "2:2448/1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_lines(r.out).at(0)["system"], "New Name");
  // Its CRC is checked as a plain list's, and --no-crc takes it anyway.
  std::string bad = edition_text(DAY_002, BODY_002);
  bad[bad.find("New_Name")] = 'M';
  write_file(dir.file("NODELIST.Z02"), packed({{"NODELIST.002", bad}}, "zip"));
  for (const std::vector<std::string>& list :
       {std::vector<std::string>{"-l", "NODELIST.Z02"}, std::vector<std::string>{}}) {
    std::vector<std::string> args = list;
    args.insert(args.end(), {"--json", "2:2448/1"});
    r = nodeinfo(dir.path, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NODELIST.Z02: CRC mismatch"), std::string::npos) << r.err;
    const std::vector<std::string> err = text_lines(r.err);
    ASSERT_FALSE(err.empty());
    EXPECT_TRUE(err.back().ends_with(" computed; give --no-crc to read it anyway")) << r.err;
    args.insert(args.begin(), "--no-crc");
    r = nodeinfo(dir.path, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_lines(r.out).at(0)["system"], "Mew Name");
  }
}
#endif

// For the same list, nodeinfo lists an address exactly when nodechk finds
// it in the index that mknlx makes: the fixture (refused lines, points,
// markers) and a list of every awkward line the compiler meets.
TEST(Nodeinfo, ListsAnAddressExactlyWhenNodechkFindsItInTheCompiledIndex) {
  // The lines build on each other, so their order matters. The nodes numbered 5 stand below the
  // bad Region line and the Host that follows it, node 6 comes after a good Region has begun a new
  // net, and the last line lies behind a Ctrl-Z.
  const std::string awkward =
      ";A list of awkward lines\r\n"
      ",1,Before_Any_Zone,L,S,-,300\r\n"
      "Zone,5,Z,L,S,-,300\r\n"
      "  Host , 50 ,N,L,S,-,300\r\n"
      "hub,1,Lower_Case_Keyword,L,S,-,300\r\n"
      "PVT,2,Upper_Case,L,S,-,300\r\n"
      ",3,CR_CR_LF,L,S,-,300\r\r\n"
      "Hub,abc,Refused_Hub,L,S,-,300\r\n"
      ",10,After_Refused_Hub,L,S,-,300\r\n"
      "Fred,4,Unknown_Keyword,L,S,-,300\r\n"
      ",65534,Marker,L,S,-,300\r\n"
      ",70000,Too_Large,L,S,-,300\r\n"
      ",,No_Number,L,S,-,300\r\n"
      "Region,5x,Bad_Region,L,S,-,300\r\n"
      ",5,Dropped_Below_Region,L,S,-,300\r\n"
      "Host,51,After_Region,L,S,-,300\r\n"
      ",5,Dropped_Still,L,S,-,300\r\n"
      "Region,52,Good_Region,L,S,-,300\r\n"
      ",6,Listed_Again,L,S,-,300\r\n"
      "Boss,5:52/6\r\n"
      ",1,Point_Not_Indexed,L,S,-,300\r\n"
      "Boss,5:52/6.0\r\n"
      "Point,2,Point_Line_In_Boss_Section,L,S,-,300\r\n"
      "Host,53,Ends_Points,L,S,-,300\r\n"
      ",7,Node_Again\r\n"
      "Zone,4,Zone_After,L,S,-,300\r\n"
      ",8,In_Zone_Four,L,S,-,300\x1A"
      ",9,After_Ctrl_Z,L,S,-,300\r\n";
  for (const std::string& list : {fixture_list(), awkward}) {
    temp_dir dir;
    write_file(dir.file("LIST.TXT"), list);
    // No -o is given, so the index gets its default name, under which the later runs of mknlx
    // --list and nodechk find it in the same directory.
    const run_result compiled = run_in(dir.path, MKNLX_PATH, {"LIST.TXT"});
    ASSERT_NE(compiled.status, 1) << compiled.err;
    const run_result listing = run_in(dir.path, MKNLX_PATH, {"--list"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    const std::vector<std::string> index_lines = text_lines(listing.out);
    const std::set<std::string> indexed(index_lines.begin(), index_lines.end());
    // Two empty sets would compare equal further down, so the index must first be shown to hold a
    // fair number of addresses.
    EXPECT_GE(indexed.size(), 8U);

    // Zones 2 to 5 are asked even if the index has nothing in them; otherwise an entry that only
    // nodeinfo lists could go unseen. The zones of the index are added from the part before the
    // colon, 5 from 5:50/2.
    std::set<std::string> zones = {"2", "3", "4", "5"};
    for (const std::string& a : indexed)
      zones.insert(a.substr(0, a.find(':')));
    std::vector<std::string> args = {"--json", "-l", "LIST.TXT"};
    for (const std::string& z : zones)
      args.push_back(z + ":*/*");
    const run_result r = nodeinfo(dir.path, args);
    // A zone without entries answers with listed false and is left out here. It also makes the
    // status 2, so the status of this run is not compared.
    std::set<std::string> listed;
    for (const json& j : json_lines(r.out))
      if (j["listed"] == true)
        listed.insert(j["address"].get<std::string>());
    EXPECT_EQ(listed, indexed) << list;

    // And nodechk itself: every address nodeinfo lists is in the index,
    // the ones it does not list are not.
    std::vector<std::string> asked(listed.begin(), listed.end());
    // None of these is in either list, so both rounds can use them. In the awkward one, 5:50/4 has
    // an unknown keyword, 5:50/65534 is the marker line and 4:4/9 comes after the Ctrl-Z.
    const std::vector<std::string> unlisted = {"2:2448/6", "2:2448/200", "5:5/1", "5:50/4",
                                               "5:52/5",   "5:50/65534", "4:4/9", "2:2448/6.1"};
    asked.insert(asked.end(), unlisted.begin(), unlisted.end());
    const run_result checked = run_in(dir.path, NODECHK_PATH, asked);
    // find() takes the text literally: the ".*" is part of what nodechk prints, not a pattern.
    for (const std::string& a : listed)
      EXPECT_NE(checked.out.find("Checking: " + a + ".*  In index."), std::string::npos) << a;
    args = {"-l", "LIST.TXT"};
    for (const std::string& a : unlisted) {
      // nodechk reports on the node, so 2:2448/6.1 is looked for as 2:2448/6. Without a dot, find
      // gives npos and substr keeps the whole address.
      const std::string node = a.substr(0, a.find('.'));
      EXPECT_NE(checked.out.find("Checking: " + node + ".*   does not exist."), std::string::npos)
          << a;
      args.push_back(a);
    }
    const run_result none = nodeinfo(dir.path, args);
    EXPECT_EQ(none.status, 2);
    // Each text block of a found entry has a line labelled system, so its absence shows that none
    // of the addresses was listed.
    EXPECT_EQ(none.out.find("  system"), std::string::npos) << none.out;
  }
}

// What is not an option: "-" alone, and anything after "--"; an address
// that is refused is said before any list is opened.
TEST(Nodeinfo, ArgumentsThatAreAddresses) {
  fixture_dir f;
  struct address_case {
    std::vector<std::string> args;
    std::vector<std::string> err;
  };
  const std::string form =
      ": not an address (zone:net/node[.point][@domain], '*' for any net, node or point)";
  const std::vector<address_case> cases = {
      {{"-l", "NODELIST.TXT", "-"}, {"nodeinfo: -" + form}},
      {{"-l", "NODELIST.TXT", "--", "-l"}, {"nodeinfo: -l" + form}},
      {{"-l", "NODELIST.TXT", "--", "--", "--json"},
       {"nodeinfo: --" + form, "nodeinfo: --json" + form}},
      {{"-l", "MISSING.TXT", "2:2448"}, {"nodeinfo: 2:2448" + form}},
  };
  for (const address_case& c : cases) {
    const run_result r = nodeinfo(f.dir.path, c.args);
    EXPECT_EQ(r.status, 1) << c.args.back();
    EXPECT_EQ(text_lines(r.err), c.err);
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  const run_result r = nodeinfo(f.dir.path, {"-l", "NODELIST.TXT", "--", "2:2448/1"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// Output that cannot be written is a failure, whatever was asked.
TEST(Nodeinfo, StandardOutputThatCannotBeWritten) {
  fixture_dir f;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-l", "NODELIST.TXT", "2:2448/1"},
        std::vector<std::string>{"--json", "-l", "NODELIST.TXT", "2:2448/9"},
        std::vector<std::string>{"-l", "NODELIST.TXT", "--sysop", "nobody"},
        std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
    std::vector<std::string> argv = {NODEINFO_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    run_options closed;
    closed.cwd = f.dir.path;
    closed.closed_stdout = true;
    const run_result r = run_program(argv, closed);
    EXPECT_EQ(r.status, 1) << args.back();
    // POSIX names the cause (EBADF); Windows gives none.
    const std::vector<std::string> err = text_lines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_TRUE(err[0] == "nodeinfo: cannot write to standard output" ||
                err[0] == "nodeinfo: cannot write to standard output: Bad file descriptor")
        << err[0] << " " << args.back();
  }
}

// --sysop from the command line as the search takes it: in any case, an
// underscore for a blank; an address of two lists given once, from the
// first; what finds nothing is one JSON line too.
TEST(Nodeinfo, SysopSearchesOverSeveralLists) {
  fixture_dir f;
  write_file(f.dir.file("SECOND.TXT"),
             "Zone,2,Z,L,S,-,300\r\n"
             "Host,2448,N,L,S,-,300\r\n"
             ",1,Second_Hafen,Elsewhere,Ada_Sysop,-,300\r\n"
             ",9,Only_Here,Elsewhere,Ada_Sysop,-,300\r\n");
  run_result r = nodeinfo(f.dir.path,
                          {"--json", "-l", "NODELIST.TXT", "-l", "SECOND.TXT", "--sysop", "ADA_S"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> found;
  for (const json& j : json_lines(r.out))
    found.push_back(j["address"].get<std::string>() + " " + j["list"].get<std::string>());
  EXPECT_EQ(found, (std::vector<std::string>{"2:2448/1 NODELIST.TXT", "2:2448/1.1 NODELIST.TXT",
                                             "2:2448/1.2 NODELIST.TXT", "2:2448/9 SECOND.TXT"}));
  r = nodeinfo(f.dir.path, {"--json", "-l", "NODELIST.TXT", "--sysop", "No_Body"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(text_lines(r.out),
            std::vector<std::string>{"{\"sysop\":\"No_Body\",\"listed\":false}"});
  r = nodeinfo(f.dir.path, {"-l", "NODELIST.TXT", "-l", "SECOND.TXT", "--sysop", "No_Body"});
  EXPECT_EQ(text_lines(r.out), std::vector<std::string>{
                                   "no sysop name holds \"No_Body\" in NODELIST.TXT, SECOND.TXT"});
}

// JSON into a pipe: UTF-8 as the list has it, control characters escaped.
TEST(Nodeinfo, JsonIntoAPipeEscapesControlsAndKeepsUtf8) {
  temp_dir dir;
  write_file(dir.file("LIST.TXT"),
             "Zone,2,Z,L,S,-,300\r\n,1,Evil\x1B[2J_BBS,Caf\xC3\xA9,Sysop\x07,-,300\r\n");
  const run_result r = nodeinfo(dir.path, {"--json", "-l", "LIST.TXT", "2:2/1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(R"("system":"Evil\u001b[2J BBS","location":"Caf)"
                       "\xC3\xA9"
                       R"(","sysop":"Sysop\u0007")"),
            std::string::npos)
      << r.out;
}

// A plain list's CRC as the file gives it: --no-crc takes a list whose CRC
// fails, a CRC that cannot be read is said and the list taken, a malformed
// one refused; a good list is read to its end for its CRC, however early
// the answers come; the list ends at its Ctrl-Z, its last line whole.
TEST(Nodeinfo, ThePlainListsCrcAndItsEnd) {
  const std::string unreadable =
      ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002";
  const std::string tail_line = ",2,Last_Node,L,S,-,300,CM,XA";  // runs into the Ctrl-Z
  std::string long_body = BODY_002;
  while (long_body.size() < 3 * std::size_t{128} * 1024)
    long_body += "; a comment line to make the list long, of a length such as real ones have\r\n";
  std::string bad = edition_text(DAY_002, BODY_002 + tail_line);
  bad[bad.find("New_Name")] = 'M';
  struct crc_case {
    const char* name;
    std::string text;
    std::vector<std::string> options;
    int status;
    std::string err;  // a part of standard error ("" for none)
  };
  const std::vector<crc_case> cases = {
      {"GOOD.TXT", edition_text(DAY_002, BODY_002 + tail_line), {}, 0, ""},
      {"GOOD.TXT", edition_text(DAY_002, BODY_002 + tail_line), {"--no-crc"}, 0, ""},
      {"LONG.TXT", edition_text(DAY_002, long_body + tail_line), {}, 0, ""},
      {"LONG.TXT", edition_text(DAY_002, long_body + tail_line), {"--no-crc"}, 0, ""},
      {"BAD.TXT", bad, {}, 1, "nodeinfo: BAD.TXT: CRC mismatch"},
      {"BAD.TXT", bad, {"--no-crc"}, 0, ""},
      {"UNREAD.TXT",
       unreadable + "\r\n" + BODY_002 + tail_line + "\x1A",
       {},
       0,
       "nodeinfo: UNREAD.TXT: the CRC in its first line cannot be read"},
      {"MALFORMED.TXT",
       unreadable + " : 7x\r\n" + BODY_002 + tail_line + "\x1A",
       {},
       1,
       "nodeinfo: MALFORMED.TXT: the CRC after \"Day number nnn :\" in its first line is not a "
       "number"},
  };
  for (const crc_case& c : cases) {
    temp_dir dir;
    write_file(dir.file(c.name), c.text + ",3,After_Ctrl_Z,L,S,-,300\r\n");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--json", "-l", c.name, "2:2448/1", "2:2448/2", "2:2448/3"});
    const run_result r = nodeinfo(dir.path, args);
    EXPECT_EQ(r.status, c.status == 0 ? 2 : c.status) << c.name << "\n" << r.err;
    if (c.err.empty())
      EXPECT_EQ(r.err, "") << c.name;
    else
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << "\n" << r.err;
    if (c.status != 0)
      continue;
    const std::vector<json> answers = json_lines(r.out);
    ASSERT_EQ(answers.size(), 3U) << c.name;
    EXPECT_EQ(answers[1]["flags"], json::parse(R"(["CM","XA"])")) << c.name;
    EXPECT_EQ(answers[2]["listed"], false) << c.name;
  }
  // Asked only for an address at its start, a long list is still read
  // to its end for its CRC: it passes when the list is whole, and a fault
  // in its last line fails it.
  temp_dir dir;
  std::string cut = edition_text(DAY_002, long_body + tail_line);
  write_file(dir.file("LONG.TXT"), cut);
  run_result r = nodeinfo(dir.path, {"-l", "LONG.TXT", "2:2448/1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  cut[cut.size() - 3] = 'Y';
  write_file(dir.file("LONG.TXT"), cut);
  r = nodeinfo(dir.path, {"-l", "LONG.TXT", "2:2448/1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("LONG.TXT: CRC mismatch"), std::string::npos) << r.err;
}

// A first line longer than a window, its CRC in the next one: the line is
// read whole, and the CRC it carries checked.
TEST(Nodeinfo, AFirstLineLongerThanAWindow) {
  const std::string date = ";A FidoNet Nodelist for Friday, January 2, 2026";
  const std::string day = " -- Day number 002";
  // " : " and the CRC follow: the window ends right before the CRC's digits.
  const std::string first =
      date + std::string(LIST_BLOCK_SIZE - 3 - date.size() - day.size(), ' ') + day;
  const std::string good = edition_text(first, BODY_002);
  ASSERT_EQ(good.substr(LIST_BLOCK_SIZE - 3, 3), " : ");
  std::string bad = good;
  bad[bad.find("New_Name")] = 'M';
  temp_dir dir;
  write_file(dir.file("GOOD.TXT"), good);
  write_file(dir.file("BAD.TXT"), bad);
  run_result r = nodeinfo(dir.path, {"--json", "-l", "GOOD.TXT", "2:2448/1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_lines(r.out).at(0)["line"], 4);
  r = nodeinfo(dir.path, {"-l", "BAD.TXT", "2:2448/1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("BAD.TXT: CRC mismatch"), std::string::npos) << r.err;
}

// nodeinfo applies no nodediff, even one that fits the newest edition: it
// answers from the edition on hand and writes nothing.
TEST(Nodeinfo, ANodediffThatFitsIsNotApplied) {
  const std::string day_009 = ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009";
  const std::string edition_002 = edition_text(DAY_002, BODY_002);
  const std::string new_node = ",1,Diff_Name,Hamburg_DE,Ada_Sysop,-Unpublished-,300,CM\r\n";
  const std::string edition_009 =
      edition_text(day_009, BODY_002.substr(0, BODY_002.find(",1,")) + new_node);
  const auto first_line = [](const std::string& text) {
    return text.substr(0, text.find('\n') + 1);
  };
  temp_dir dir;
  write_file(dir.file("NODELIST.002"), edition_002);
  write_file(dir.file("NODEDIFF.009"), first_line(edition_002) + "D1\r\nA1\r\n" +
                                           first_line(edition_009) + "C2\r\nD1\r\nA1\r\n" +
                                           new_node + "\x1A");
  const run_result compiled = run_in(dir.path, MKNLX_PATH, {"-o", "INDEX.NLX"});
  ASSERT_EQ(compiled.status, 0) << compiled.err;  // the diff fits: mknlx applies it
  EXPECT_EQ(read_file(dir.file("NODELIST.009")), edition_009);
  std::filesystem::remove(dir.file("NODELIST.009"));
  std::filesystem::remove(dir.file("INDEX.NLX"));
  const run_result r = nodeinfo(dir.path, {"--json", "2:2448/1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_lines(r.out).at(0)["system"], "New Name");
  EXPECT_EQ(json_lines(r.out).at(0)["list"], "NODELIST.002");
  EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"NODEDIFF.009", "NODELIST.002"}));
}

// A plain list above the size mknlx takes is refused before it is read.
TEST(Nodeinfo, AListAboveTheSizeLimitIsRefused) {
  temp_dir dir;
  write_file(dir.file("BIG.TXT"), "Zone,2,Z,L,S,-,300\r\n,1,A,L,S,-,300\r\n");
  std::filesystem::resize_file(dir.file("BIG.TXT"), std::uintmax_t{300} << 20);  // sparse
  const run_result r = nodeinfo(dir.path, {"-l", "BIG.TXT", "2:2/1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(text_lines(r.err), std::vector<std::string>{"nodeinfo: BIG.TXT: more than 256 MiB"});
  EXPECT_TRUE(r.out.empty());
}

}  // namespace
