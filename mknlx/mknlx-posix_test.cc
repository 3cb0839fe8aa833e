// End-to-end runs of the built mknlx in temporary directories.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "nodelist/archive.h"
#include "nodelist/edition.h"
#include "tests/test_lists.h"
#include "tests/test_support.h"
#include "version.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Zone 3 before zone 1, one bad line, a Ctrl-Z end.
const std::string NODELIST =
    ";A test nodelist\r\n"
    "Zone,3,Zone_3,Somewhere,Coord,3-1-1,9600\r\n"
    "Hots,7,Typo,Somewhere,Sysop,3-1-2,9600\r\n"
    ",2,Node,Somewhere,Sysop,3-1-3,9600\r\n"
    "Zone,1,Zone_1,Somewhere,Coord,1-1-1,9600\r\n"
    "Host,100,Net_100,Somewhere,Coord,1-1-2,9600\r\n"
    "Pvt,4,Private,Somewhere,Sysop,-Unpublished-,300\r\n"
    ",5,Node,Somewhere,Sysop,1-1-3,9600\r\n"
    "\x1A";

const std::string NODELIST_INDEX = le_words({0xFFFF, 1, 0xFFFE, 100, 4, 5, 0xFFFF, 3, 2});

const std::string NODELIST_LISTING = "1:1/0\n1:100/0\n1:100/4\n1:100/5\n3:3/0\n3:3/2\n";

// An index that a run replaces: 1:1/7 alone.
const std::string OLD_INDEX = le_words({0xFFFF, 1, 7});

mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(Mknlx, CompilesReportsSkippedLinesAndExitsTwo) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "nodelist.123", NODELIST);

  const run_result r = run_mknlx(work, {"nodelist.123"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err,
      "nodelist.123:3: unknown keyword \"Hots\"\n"
      "mknlx: wrote NODELIST.NLX from nodelist.123: 6 nodes listed (2 zones, 1 net, 3 nodes), 1 "
      "line skipped\n");
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), NODELIST_INDEX);
  EXPECT_EQ(dir_entries(work), (std::vector<std::string>{"NODELIST.NLX", "nodelist.123"}));
  // Readable by others as any new file would be, not mkstemp's 0600.
  struct stat st {};
  ASSERT_EQ(::stat((work / "NODELIST.NLX").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~current_umask());
}

TEST(Mknlx, ARefusedHostLeavesItsNodesOut) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  // Host,123x and Zone,2 with CR CR LF: the nodes of 123x are not filed
  // under net 10, and zone 2 is a zone.
  write_file(work / "list.txt",
             "Zone,1\r\nHost,10\r\n,1\r\nHost,123x\r\n,2\r\n,3\r\nZone,2\r\r\n,4\r\n");
  const run_result r = run_mknlx(work, {"list.txt"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err,
      "list.txt:4: Host number \"123x\" is not a decimal number; the entries below it are "
      "left out up to the next Zone, Region or Host line\n"
      "mknlx: wrote NODELIST.NLX from list.txt: 5 nodes listed (2 zones, 1 net, 2 nodes), 1 line "
      "skipped, "
      "2 entries below "
      "refused lines left out\n");
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), le_words({0xFFFF, 1, 0xFFFE, 10, 1, 0xFFFF, 2, 4}));
}

TEST(Mknlx, MergesFilesIntoOutputAndExitsZero) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directories(work / "out");
  write_file(work / "a.txt", "Zone,2\n,1\n");
  write_file(work / "b.txt", "Zone,1\nHost,10\n");

  const run_result r = run_mknlx(work, {"a.txt", "-o", "out/INDEX.NLX", "b.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.err,
      "mknlx: wrote out/INDEX.NLX from a.txt, b.txt: 4 nodes listed (2 zones, 1 net, 1 node), 0 "
      "lines skipped\n");
  EXPECT_EQ(read_file(work / "out/INDEX.NLX"), le_words({0xFFFF, 1, 0xFFFE, 10, 0xFFFF, 2, 1}));
  EXPECT_FALSE(fs::exists(work / "NODELIST.NLX"));
  EXPECT_EQ(dir_entries(work / "out"), std::vector<std::string>{"INDEX.NLX"});
}

TEST(Mknlx, ListRoundTrip) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "nodelist.123", NODELIST);
  ASSERT_EQ(run_mknlx(work, {"-oother.nlx", "nodelist.123"}).status, 2);
  ASSERT_EQ(run_mknlx(work, {"nodelist.123"}).status, 2);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list"}, std::vector<std::string>{"--list", "other.nlx"}}) {
    const run_result r = run_mknlx(work, args);
    EXPECT_EQ(r.status, 0) << args.size();
    EXPECT_EQ(r.out, NODELIST_LISTING) << args.size();
    EXPECT_EQ(r.err, "") << args.size();
  }

  // An index that mknlx would not write: listed as the lookup reads it.
  write_file(work / "odd.nlx", le_words({7, 0xFFFF, 2}) + '\x01');
  const run_result odd = run_mknlx(work, {"--list", "odd.nlx"});
  EXPECT_EQ(odd.status, 0);
  EXPECT_EQ(odd.out, "0:0/7\n2:2/0\n");
  EXPECT_EQ(odd.err, "mknlx: odd.nlx: a stray byte at the end, not part of any entry\n");

  const run_result missing = run_mknlx(work, {"--list", "none.nlx"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "mknlx: cannot open none.nlx: No such file or directory\n");
}

// Every way a run can go wrong: status 1, the old index byte for byte,
// no file added or changed, no temporary file left.
TEST(Mknlx, BadInputsLeaveTheOldIndexAlone) {
  struct failing_run {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string no_zone =
      ": no Zone line read; not a nodelist (empty, comments only, binary data, an index, or "
      "packed in a way mknlx cannot read) (no index written)\n";
  const failing_run runs[] = {
      {{"good.txt", "missing.txt"},
       "mknlx: missing.txt: no such file, and no edition missing.txt.nnn or missing.txt.Znn "
       "with a dated first line beside it (no index written)\n"},
      {{"sub"}, "mknlx: cannot read sub: Is a directory (no index written)\n"},
      {{"-o", "nodir/NODELIST.NLX", "good.txt"},
       "mknlx: cannot create a temporary file for nodir/NODELIST.NLX: "
       "No such file or directory (no index written)\n"},
      // Nothing compiles.
      {{"empty.txt"}, "mknlx: empty.txt" + no_zone},
      {{"comments.txt"}, "mknlx: comments.txt" + no_zone},
      {{"good.txt", "binary.dat"}, "mknlx: binary.dat" + no_zone},
      {{"-o", "other.nlx", "NODELIST.NLX"}, "mknlx: NODELIST.NLX" + no_zone},
      {{"broken.gz"},
       "mknlx: broken.gz: cannot read the archive: truncated gzip input (no index written)\n"},
      {{"two.zip"},
       "mknlx: two.zip: the archive holds more than one file (NODELIST.002, README), not one "
       "nodelist (no index written)\n"},
      // Far fewer nodes than the index it would replace.
      {{"small.txt"},
       "mknlx: the new index would list 2 nodes, fewer than half of the 10 in NODELIST.NLX "
       "(counted as --list prints them); --force writes it (no index written)\n"},
      // -o names something else than a regular file or a new name, or an input.
      {{"-o", "sub", "good.txt"}, "mknlx: sub is not a regular file (no index written)\n"},
      {{"-o", "null.dev", "good.txt"},
       "mknlx: null.dev is not a regular file (no index written)\n"},
      {{"-o", "fifo", "good.txt"}, "mknlx: fifo is not a regular file (no index written)\n"},
      {{"-o", "good.txt", "good.txt"},
       "mknlx: good.txt is one of the inputs (good.txt) (no index written)\n"},
      {{"-o", "alias.txt", "good.txt"},
       "mknlx: alias.txt is one of the inputs (good.txt) (no index written)\n"},
      {{"NODELIST.NLX"},
       "mknlx: NODELIST.NLX is one of the inputs (NODELIST.NLX) (no index written)\n"},
      // -o onto a name taken for an edition or a nodediff of the list compiled.
      {{"-o", "nodelist.051"},
       "mknlx: nodelist.051 is a name that mknlx takes for an edition of NODELIST (NODELIST.nnn, "
       "NODELIST.Znn): the index written there would be read as one by every later run; give -o "
       "another name (no index written)\n"},
      {{"-o", "NODELIST.999", "NODELIST"},
       "mknlx: NODELIST.999 is a name that mknlx takes for an edition of NODELIST (NODELIST.nnn, "
       "NODELIST.Znn): the index written there would be read as one by every later run; give -o "
       "another name (no index written)\n"},
      {{"-o", "NODEDIFF.051", "NODELIST.002"},
       "mknlx: NODEDIFF.051 is a name that mknlx takes for a nodediff of NODELIST (NODEDIFF.nnn, "
       "NODEDIFF.Znn): the index written there would be read as one by every later run; give -o "
       "another name (no index written)\n"},
      // CRC, archive formats, nodediffs without a base name.
      {{"badcrc.txt"},
       "mknlx: badcrc.txt: CRC mismatch, 12345 in its first line, " + std::to_string(0) +
           " computed (no index written)\n"},
      {{"list.a02"},
       "mknlx: list.a02: an ARC archive, which mknlx does not read; unpack it with nomarch "
       "(Debian package nomarch) or arc (package arc) (no index written)\n"},
      {{"list.j02"},
       "mknlx: list.j02: an ARJ archive, which mknlx does not read; unpack it with arj (Debian "
       "package arj) (no index written)\n"},
      {{"malformed.txt"},
       "mknlx: malformed.txt: the CRC after \"Day number nnn :\" in its first line is not a "
       "number from 0 to 65535 (no index written)\n"},
      {{"huge.txt"}, "mknlx: huge.txt: more than 256 MiB (no index written)\n"},
      {{"zero.dev"}, "mknlx: zero.dev: more than 256 MiB (no index written)\n"},
      // The arguments of -o swapped: a list is no index, whatever --force.
      {{"-o", "good.txt", "NODELIST"},
       "mknlx: good.txt is not a nodelist index (it does not start with a zone marker), and -o "
       "replaces only an index or an empty file; is -o followed by the index? (no index "
       "written)\n"},
      {{"--force", "-o", "small.txt", "good.txt"},
       "mknlx: small.txt is not a nodelist index (it does not start with a zone marker), and -o "
       "replaces only an index or an empty file; is -o followed by the index? (no index "
       "written)\n"},
      {{"-o", "odd.nlx", "good.txt", "--force"},
       "mknlx: odd.nlx is not a nodelist index (its size is odd), and -o replaces only an index "
       "or an empty file; is -o followed by the index? (no index written)\n"},
      // Lines that end in CR alone read as one line.
      {{"mac.txt"},
       "mknlx: mac.txt: lines end in CR alone; mknlx reads lines that end in CR LF or LF "
       "(convert the file, with mac2unix of the Debian package dos2unix, say) (no index "
       "written)\n"},
      {{"--diff", "NODEDIFF", "good.txt"},
       "mknlx: --diff goes with a base name (a LIST that names no file) (no index written)\n"},
      {{"--diff", "sub", "NODELIST"},
       "mknlx: --diff sub: names a file or a directory; --diff takes a base name such as "
       "dir/NODEDIFF (no index written)\n"},
  };
  std::string good = "Zone,1\n";
  for (int n = 1; n <= 9; ++n)
    good += "," + std::to_string(n) + "\n";
  const std::string old_index = le_words({0xFFFF, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  for (const failing_run& run : runs) {
    temp_dir tmp;
    const fs::path work = fs::path(tmp.path) / "work";
    fs::create_directories(work / "sub");
    write_file(work / "good.txt", good);
    fs::create_hard_link(work / "good.txt", work / "alias.txt");
    write_file(work / "small.txt", "Zone,1\n,1\n");
    write_file(work / "empty.txt", "");
    write_file(work / "comments.txt", ";A comment\r\n;S and another\r\n\x1A");
    write_file(work / "binary.dat", std::string("\x00\x01\x02\xFF\xFE\n\x80\x81", 8));
    write_file(work / "broken.gz", std::string("\x1F\x8B\x08\x00", 4) + "garbage");
    write_file(work / "two.zip", packed({{"NODELIST.002", good}, {"README", "x"}}, "zip"));
    // The CRC of an empty body is 0: the first line claims another.
    write_file(work / "badcrc.txt",
               ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 12345\r\n");
    write_file(
        work / "malformed.txt",
        ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 99999\r\n" + good);
    // A sparse file: no disk space, and more bytes than any nodelist.
    write_file(work / "huge.txt", "");
    fs::resize_file(work / "huge.txt", (std::uintmax_t{256} << 20) + 1);
    write_file(work / "list.a02", std::string("\x1A\x08NODELIST.002") + std::string(40, '\0'));
    write_file(work / "list.j02", std::string("\x60\xEA") + std::string(40, '\x01'));
    write_file(work / "NODELIST.NLX", old_index);
    // The base name NODELIST, for -o swapped.
    write_file(
        work / "NODELIST.002",
        edition_text(";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002", good));
    write_file(work / "odd.nlx", le_words({0xFFFF, 1}) + "x");
    write_file(work / "mac.txt", ";A list\rZone,1,Somewhere\r,1,Node\r");
    // Devices and a FIFO made here, never the system's: as root a device
    // node (the null and zero devices), else a FIFO in their place.
    ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
    if (::geteuid() == 0) {
      ASSERT_EQ(::mknod((work / "null.dev").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
      ASSERT_EQ(::mknod((work / "zero.dev").c_str(), S_IFCHR | 0444, ::makedev(1, 5)), 0);
    } else {
      ASSERT_EQ(::mkfifo((work / "null.dev").c_str(), 0600), 0);
    }
    if (run.args == std::vector<std::string>{"zero.dev"} && ::geteuid() != 0)
      continue;  // a zero device needs root to be made
    const std::vector<std::string> before = dir_entries(work);

    const run_result r = run_mknlx(work, run.args);
    EXPECT_EQ(r.status, 1) << run.err;
    EXPECT_EQ(r.err, run.err);
    EXPECT_EQ(read_file(work / "NODELIST.NLX"), old_index) << run.err;
    EXPECT_EQ(dir_entries(work), before) << run.err;
    EXPECT_TRUE(fs::is_empty(work / "sub")) << run.err;
  }
}

TEST(Mknlx, ForceWritesAnIndexWithFewerNodes) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "small.txt", "Zone,1\n,1\n");
  write_file(work / "NODELIST.NLX", le_words({0xFFFF, 1, 1, 2, 3, 4}));
  const run_result r = run_mknlx(work, {"--force", "small.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), le_words({0xFFFF, 1, 1}));
  // Exactly half is not fewer than half.
  write_file(work / "NODELIST.NLX", le_words({0xFFFF, 1, 1, 2, 3}));
  EXPECT_EQ(run_mknlx(work, {"small.txt"}).status, 0);
}

TEST(Mknlx, ReplacesIndexByRenameSoOpenReadersKeepTheOldOne) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "nodelist.123", NODELIST);
  write_file(work / "NODELIST.NLX", OLD_INDEX);

  // A lookup that has the old index open while mknlx runs.
  const int reader = ::open((work / "NODELIST.NLX").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(run_mknlx(work, {"nodelist.123"}).status, 2);
  char buffer[64] = {};
  const ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), OLD_INDEX);
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), NODELIST_INDEX);
}

// The index written without -o, NODELIST.NLX, is guarded as -o's is: a
// file that is no index is kept, and so is one that a symbolic link of
// that name leads to; through a link to an index, the index it leads to
// is replaced and the link stays.
TEST(Mknlx, TheDefaultIndexIsReplacedOnlyWhenItIsAnIndex) {
  const std::string precious = "Precious text\n";
  const std::string not_an_index =
      " is not a nodelist index (it does not start with a zone marker), and ";
  struct guard_case {
    const char* what;
    std::vector<std::string> args;
    const char* link_to;  // NODELIST.NLX (or -o's out.nlx) a link to this, or a file itself
    std::string bytes;    // of NODELIST.NLX or of the file its link leads to
    int status;
    std::string err;
  };
  const guard_case cases[] = {
      {"a text file",
       {"list.txt"},
       nullptr,
       precious,
       1,
       "mknlx: NODELIST.NLX" + not_an_index +
           "mknlx replaces only an index or an empty file: move it away, or give -o to write the "
           "index elsewhere (no index written)\n"},
      {"a link to a text file",
       {"list.txt"},
       "precious.txt",
       precious,
       1,
       "mknlx: NODELIST.NLX" + not_an_index +
           "mknlx replaces only an index or an empty file: move it away, or give -o to write the "
           "index elsewhere (NODELIST.NLX is a symbolic link to WORK/precious.txt) (no index "
           "written)\n"},
      {"-o, a link to a text file",
       {"-o", "out.nlx", "list.txt"},
       "precious.txt",
       precious,
       1,
       "mknlx: out.nlx" + not_an_index +
           "-o replaces only an index or an empty file; is -o followed by the index? (out.nlx is "
           "a symbolic link to WORK/precious.txt) (no index written)\n"},
      {"a link to an index", {"-q", "list.txt"}, "old.nlx", OLD_INDEX, 0, ""},
      {"-o, a link to an index", {"-q", "-o", "out.nlx", "list.txt"}, "old.nlx", OLD_INDEX, 0, ""},
  };
  for (const guard_case& c : cases) {
    temp_dir tmp;
    const fs::path work = fs::path(tmp.path) / "work";
    fs::create_directory(work);
    write_file(work / "list.txt", "Zone,1\r\n,1\r\n");
    const bool by_option = std::find(c.args.begin(), c.args.end(), "-o") != c.args.end();
    const fs::path index = work / (by_option ? "out.nlx" : "NODELIST.NLX");
    const fs::path held = c.link_to != nullptr ? work / c.link_to : index;
    write_file(held, c.bytes);
    if (c.link_to != nullptr)
      fs::create_symlink(c.link_to, index);
    const run_result r = run_mknlx(work, c.args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    std::string err = c.err;
    if (const std::size_t at = err.find("WORK"); at != std::string::npos)
      err.replace(at, 4, work.string());
    EXPECT_EQ(r.err, err) << c.what;
    EXPECT_EQ(read_file(held), c.status == 0 ? le_words({0xFFFF, 1, 1}) : c.bytes) << c.what;
    EXPECT_EQ(fs::is_symlink(index), c.link_to != nullptr) << c.what;
  }
}

TEST(Mknlx, UsageAndBadOptions) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "a.txt", "Zone,1\n");

  const run_result help = run_mknlx(work, {"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with(
      "usage: mknlx [-q] [-o FILE] [--no-crc] [--force] [--diff BASE] [--metrics FILE] "
      "[LIST...]\n"
      "       mknlx --check [-w DAYS] [-c DAYS] [-o FILE] [--no-crc] [--diff BASE] [LIST...]\n"
      "       mknlx --list [FILE]\n"
      "       mknlx --help | --version\n"))
      << help.out;
  EXPECT_EQ(help.err, "");
  const std::string usage = help.out;
  EXPECT_EQ(run_mknlx(work, {"a.txt", "--help"}).out, usage);

  struct usage_case {
    std::vector<std::string> args;
    std::string message;  // the line before the usage text, if any
  };
  const usage_case cases[] = {
      {{"-x", "a.txt"}, "mknlx: unknown option -x\n"},
      {{"--lsit"}, "mknlx: unknown option --lsit\n"},
      {{"a.txt", "-o"}, "mknlx: option -o needs a file name\n"},
      {{"a.txt", "--diff"}, "mknlx: option --diff needs a base name\n"},
      {{"--list", "a.nlx", "b.nlx"}, "mknlx: --list reads one index file\n"},
      {{"--list", "-o", "x.nlx"}, "mknlx: --list takes no other option\n"},
      {{"--list", "--force"}, "mknlx: --list takes no other option\n"},
      {{"--list", "--no-crc"}, "mknlx: --list takes no other option\n"},
      {{"--diff", "NODEDIFF", "--list"}, "mknlx: --list takes no other option\n"},
      {{"--list", "-q"}, "mknlx: --list takes no other option\n"},
      {{"--list", "--", "a.nlx", "b.nlx"}, "mknlx: --list reads one index file\n"},
      {{"a.txt", "--metrics"}, "mknlx: option --metrics needs a file name\n"},
      {{"--list", "--metrics", "x.prom"}, "mknlx: --list takes no other option\n"},
      {{"a.txt", "-c", "3"}, "mknlx: -w and -c go with --check\n"},
      // An empty name is called one, not a file that is missing.
      {{""}, "mknlx: an empty name is no LIST\n"},
      {{"a.txt", ""}, "mknlx: an empty name is no LIST\n"},
      {{"-o", "", "a.txt"}, "mknlx: option -o needs a file name, not an empty name\n"},
      {{"--diff", ""}, "mknlx: option --diff needs a base name, not an empty name\n"},
      {{"--list", ""}, "mknlx: an empty name is no index file\n"},
      {{"--metrics", "", "a.txt"},
       "mknlx: option --metrics needs a file name, not an empty name\n"},
  };
  for (const usage_case& c : cases) {
    const run_result r = run_mknlx(work, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, c.message + usage);
  }
  EXPECT_EQ(dir_entries(work), std::vector<std::string>{"a.txt"});
}

// Three weekly editions across the year end, and the diffs between them.
const std::string DAY_360 = ";A FidoNet Nodelist for Friday, December 26, 2025 -- Day number 360";
const std::string DAY_002 = ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002";
const std::string DAY_009 = ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009";
const std::string BODY_360 =
    "Zone,1,North_America,Somewhere,Coord,1-1-1,9600\r\n"
    "Host,100,Net_100,Somewhere,Coord,1-1-2,9600\r\n"
    ",1,Node_1,Somewhere,Sysop,1-1-3,9600\r\n"
    ",2,Node_2,Somewhere,Sysop,1-1-4,9600\r\n";
const std::string BODY_002 =
    "Zone,1,North_America,Somewhere,Coord,1-1-1,9600\r\n"
    "Host,100,Net_100,Somewhere,Coord,1-1-2,9600\r\n"
    ",1,Node_1,Somewhere,Sysop,1-1-3,9600\r\n"
    ",3,Node_3,Somewhere,Sysop,1-1-5,9600\r\n";
const std::string BODY_009 = BODY_002 +
                             "Host,200,Net_200,Somewhere,Coord,1-2-1,9600\r\n"
                             ",5,Node_5,Somewhere,Sysop,1-2-2,9600\r\n";
const std::string EDITION_360 = edition_text(DAY_360, BODY_360);
const std::string EDITION_002 = edition_text(DAY_002, BODY_002);
const std::string EDITION_009 = edition_text(DAY_009, BODY_009);

std::string first_line_of(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}

// 360 -> 002: the new first line, ,2 out and ,3 in.
const std::string DIFF_002 = first_line_of(EDITION_360) + "D1\r\nA1\r\n" +
                             first_line_of(EDITION_002) +
                             "C3\r\nD1\r\nA1\r\n,3,Node_3,Somewhere,Sysop,1-1-5,9600\r\n\x1A";
// 002 -> 009: the new first line and net 200 at the end.
const std::string DIFF_009 = first_line_of(EDITION_002) + "D1\r\nA1\r\n" +
                             first_line_of(EDITION_009) +
                             "C4\r\nA2\r\nHost,200,Net_200,Somewhere,Coord,1-2-1,9600\r\n"
                             ",5,Node_5,Somewhere,Sysop,1-2-2,9600\r\n\x1A";

const std::string LISTING_002 = "1:1/0\n1:100/0\n1:100/1\n1:100/3\n";
const std::string LISTING_009 = LISTING_002 + "1:200/0\n1:200/5\n";

fs::path fresh_work_dir(const temp_dir& tmp) {
  fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  return work;
}

TEST(MknlxEditions, TheNewestEditionByItsFirstLineAloneIsCompiled) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "NODELIST.360", EDITION_360);
  write_file(work / "nodelist.z02", packed({{"NODELIST.002", EDITION_002}}, "zip"));

  // No LIST: the base name NODELIST; day 002 of 2026 is newer than 360.
  const run_result r = run_mknlx(work, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "mknlx: wrote NODELIST.NLX from nodelist.z02 of January 2, 2026: 4 nodes listed (1 zone, 1 "
      "net, 2 nodes), 0 lines skipped\n");
  EXPECT_EQ(run_mknlx(work, {"--list"}).out, LISTING_002);  // node 2 is gone

  // The same files named together (NODELIST.*): never merged, they stand
  // for their base name.
  fs::remove(work / "NODELIST.NLX");
  const run_result named = run_mknlx(work, {"NODELIST.360", "nodelist.z02"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(
      named.err,
      "mknlx: NODELIST.360 and 1 other edition of its list: taken as the base name NODELIST (its "
      "newest edition, brought up to date with the nodediffs beside it)\n"
      "mknlx: wrote NODELIST.NLX from nodelist.z02 of January 2, 2026: 4 nodes listed (1 zone, 1 "
      "net, 2 nodes), 0 lines skipped\n");
  EXPECT_EQ(run_mknlx(work, {"--list"}).out, LISTING_002);
  EXPECT_EQ(dir_entries(work),
            (std::vector<std::string>{"NODELIST.360", "NODELIST.NLX", "nodelist.z02"}));

  // One file named twice is no older edition of itself.
  const run_result twice = run_mknlx(work, {"NODELIST.360", "./NODELIST.360", "--force"});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_TRUE(twice.err.starts_with("mknlx: ./NODELIST.360: named more than once; compiled once\n"))
      << twice.err;
}

TEST(MknlxEditions, BaseNameInAnotherDirectoryAndWithoutEditions) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  fs::create_directory(work / "lists");
  write_file(work / "lists/NODELIST.002", EDITION_002);
  write_file(work / "lists/NODELIST.TXT", "not an edition");
  // An edition without a date in its first line is none.
  write_file(work / "lists/NODELIST.100", "Zone,1\n,1\n");
  // A FIFO of an edition's name is passed over, never waited on.
  ASSERT_EQ(::mkfifo((work / "lists/NODELIST.003").c_str(), 0600), 0);
  // Someone has to look at it: status 2, and --quiet says it too.
  const run_result r = run_mknlx(work, {"-q", "-o", "lists/x.nlx", "lists/NODELIST"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(
      r.err,
      "mknlx: lists/NODELIST.100: no publication date in its first line; not taken as an "
      "edition\n"
      "mknlx: wrote lists/x.nlx from lists/NODELIST.002 of January 2, 2026: 4 nodes listed (1 "
      "zone, 1 net, 2 nodes), 0 lines skipped\n");
  EXPECT_EQ(run_mknlx(work, {"--list", "lists/x.nlx"}).out, LISTING_002);
}

TEST(MknlxDiffs, ChainAcrossTheYearEndMakesTheNewEdition) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "NODELIST.360", EDITION_360);
  write_file(work / "NODEDIFF.002", DIFF_002);
  write_file(work / "nodediff.z09", packed({{"NODEDIFF.009", DIFF_009}}, "zip"));
  // A diff that fits no edition (an old one, already applied) is left alone.
  const std::string stale = ";A FidoNet Nodelist for Friday, December 19, 2025 : 1\r\nC9\r\n";
  write_file(work / "NODEDIFF.353", stale);

  const run_result r = run_mknlx(work, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "mknlx: wrote NODELIST.009 from NODELIST.360 and NODEDIFF.002, nodediff.z09\n"
      "mknlx: wrote NODELIST.NLX from NODELIST.009 of January 9, 2026: 6 nodes listed (1 zone, 2 "
      "nets, 3 nodes), 0 lines skipped\n");
  EXPECT_EQ(read_file(work / "NODELIST.009"), EDITION_009);
  EXPECT_EQ(read_file(work / "NODELIST.360"), EDITION_360);  // the old edition stays
  EXPECT_EQ(run_mknlx(work, {"--list"}).out, LISTING_009);
  EXPECT_EQ(dir_entries(work),
            (std::vector<std::string>{"NODEDIFF.002", "NODEDIFF.353", "NODELIST.009",
                                      "NODELIST.360", "NODELIST.NLX", "nodediff.z09"}));

  // Next week: NODELIST.009 is the newest, no diff fits it; nothing new.
  const run_result again = run_mknlx(work, {});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(
      again.err,
      "mknlx: wrote NODELIST.NLX from NODELIST.009 of January 9, 2026: 6 nodes listed (1 zone, 2 "
      "nets, 3 nodes), 0 lines skipped\n");
}

TEST(MknlxDiffs, DiffsFromAnotherBase) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  fs::create_directory(work / "in");
  write_file(work / "NODELIST.002", EDITION_002);
  write_file(work / "in/FIDODIFF.009", DIFF_009);
  write_file(work / "NODEDIFF.009", "not used");
  const run_result r = run_mknlx(work, {"--diff", "in/FIDODIFF", "NODELIST"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(work / "NODELIST.009"), EDITION_009);
  // A --diff base with no diff at all beside it: a note, likely a typo,
  // and status 2, so that a cron run with --quiet says it too.
  const run_result none = run_mknlx(work, {"-q", "--diff", "in/NOSUCH", "NODELIST"});
  EXPECT_EQ(none.status, 2) << none.err;
  EXPECT_TRUE(none.err.starts_with(
      "mknlx: --diff in/NOSUCH: no nodediff in/NOSUCH.nnn or .Znn found; none applied\n"))
      << none.err;
}

TEST(MknlxDiffs, ADiffWhoseResultFailsItsCrcIsRefused) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "NODELIST.002", EDITION_002);
  // Node 5 where the CRC was computed over node 6.
  std::string bad = DIFF_009;
  bad.replace(bad.find(",5,Node_5"), 9, ",6,Node_6");
  write_file(work / "NODEDIFF.009", bad);
  write_file(work / "NODELIST.NLX", OLD_INDEX);
  const std::vector<std::string> before = dir_entries(work);

  const run_result r = run_mknlx(work, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.err.starts_with("mknlx: NODEDIFF.009: the edition it makes from NODELIST.002 "
                        "fails its CRC ("))
      << r.err;
  EXPECT_TRUE(r.err.ends_with("); nothing of it is written (no index written)\n")) << r.err;
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), OLD_INDEX);
  EXPECT_EQ(dir_entries(work), before);

  // --no-crc compiles it all the same, but does not keep it as an edition:
  // the next run would take it as the newest and stop at its CRC.
  const run_result unchecked = run_mknlx(work, {"--no-crc", "--force"});
  EXPECT_EQ(unchecked.status, 0) << unchecked.err;
  EXPECT_TRUE(unchecked.err.ends_with(
      "); compiled (--no-crc) but not written as an edition\n"
      "mknlx: wrote NODELIST.NLX from NODELIST.009 of January 9, 2026: 6 nodes listed (1 zone, 2 "
      "nets, 3 nodes), 0 lines skipped\n"))
      << unchecked.err;
  EXPECT_EQ(run_mknlx(work, {"--list"}).out, LISTING_002 + "1:200/0\n1:200/6\n");
  EXPECT_FALSE(fs::exists(work / "NODELIST.009"));
  write_file(work / "NODELIST.NLX", OLD_INDEX);

  // A diff that does not fit the edition's lines is refused the same way.
  write_file(work / "NODEDIFF.009", first_line_of(EDITION_002) + "C2\r\n");
  const run_result short_diff = run_mknlx(work, {});
  EXPECT_EQ(short_diff.status, 1);
  EXPECT_EQ(short_diff.err,
            "mknlx: NODEDIFF.009: ends before the end of the old edition (line 3) (no index "
            "written)\n");
  EXPECT_EQ(dir_entries(work), before);
}

// -o onto the new edition: by its name, a name taken for an edition; by
// a link that leads there, the new edition.
TEST(MknlxDiffs, OutputNamingTheNewEditionIsRefused) {
  const std::string edition_name =
      " is a name that mknlx takes for an edition of NODELIST (NODELIST.nnn, NODELIST.Znn): the "
      "index written there would be read as one by every later run; give -o another name (no "
      "index written)\n";
  const std::string new_edition =
      " is the new edition that this run writes (NODELIST.009) (no index written)\n";
  const struct {
    const char* output;
    const std::string& said;
  } outputs[] = {{"NODELIST.009", edition_name},
                 {"./NODELIST.009", edition_name},
                 {"to-009.nlx", new_edition}};
  for (const auto& o : outputs) {
    temp_dir tmp;
    const fs::path work = fresh_work_dir(tmp);
    write_file(work / "NODELIST.002", EDITION_002);
    write_file(work / "NODEDIFF.009", DIFF_009);
    fs::create_symlink("NODELIST.009", work / "to-009.nlx");
    const std::vector<std::string> before = dir_entries(work);
    const run_result r = run_mknlx(work, {"-o", o.output});
    EXPECT_EQ(r.status, 1) << o.output;
    EXPECT_EQ(r.err, std::string("mknlx: ") + o.output + o.said);
    EXPECT_EQ(dir_entries(work), before) << o.output;
  }
}

// The index and the new edition replaced through a symbolic link: the
// file it names gets the new bytes, and the link stays.
TEST(MknlxDiffs, SymbolicLinksAreFollowed) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  fs::create_directory(work / "real");
  write_file(work / "NODELIST.002", EDITION_002);
  write_file(work / "NODEDIFF.009", DIFF_009);
  write_file(work / "real/index.nlx", OLD_INDEX);
  fs::create_symlink("real/index.nlx", work / "NODELIST.NLX");
  fs::create_symlink("real/other.nlx", work / "dangling.nlx");
  const run_result r = run_mknlx(work, {"--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(work / "NODELIST.NLX"));
  EXPECT_EQ(run_mknlx(work, {"--list", "real/index.nlx"}).out, LISTING_009);
  EXPECT_EQ(dir_entries(work / "real"), std::vector<std::string>{"index.nlx"});
  const run_result dangling = run_mknlx(work, {"-o", "dangling.nlx", "NODELIST.009"});
  EXPECT_EQ(dangling.status, 0) << dangling.err;
  EXPECT_TRUE(fs::is_symlink(work / "dangling.nlx"));
  EXPECT_EQ(run_mknlx(work, {"--list", "real/other.nlx"}).out, LISTING_009);
}

// An index that cannot be read cannot be told to be an index: it is
// kept, whatever --force says.  (root reads any file.)
TEST(Mknlx, AnIndexThatCannotBeReadIsKept) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "a.txt", "Zone,1\n");
  write_file(work / "NODELIST.NLX", OLD_INDEX);
  fs::permissions(work / "NODELIST.NLX", fs::perms::none);
  run_options options;
  options.cwd = work.string();
  if (::geteuid() == 0) {
    // Root reads a file of mode 000: the run is nobody's, in a directory
    // nobody owns, with the index still root's.
    options.uid = 65534;
    ASSERT_EQ(::chmod(tmp.path.c_str(), 0755), 0);
    ASSERT_EQ(::chown(work.c_str(), 65534, 65534), 0);
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{MKNLX_PATH, "a.txt"},
        std::vector<std::string>{MKNLX_PATH, "--force", "a.txt"}}) {
    const run_result r = run_program(args, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "mknlx: cannot open NODELIST.NLX: Permission denied; whether it is an index cannot "
              "be told, so it is kept, whatever --force says (no index written)\n");
  }
  fs::permissions(work / "NODELIST.NLX", fs::perms::owner_read);
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), OLD_INDEX);
}

TEST(MknlxDiffs, AnArjDiffStopsTheRunUnlessItWasUnpacked) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "NODELIST.002", EDITION_002);
  write_file(work / "NODEDIFF.J09", std::string("\x60\xEA") + std::string(40, '\x01'));
  const run_result r = run_mknlx(work, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "mknlx: NODEDIFF.J09: an ARJ archive, which mknlx does not read; unpack it with arj "
            "(Debian package arj) (no index written)\n");
  // A text of the same day digits that is older than the ARJ file is last
  // year's (NODEDIFF.109 from April): it hides nothing.
  write_file(work / "NODEDIFF.109", DIFF_009);
  fs::last_write_time(work / "NODEDIFF.109",
                      fs::last_write_time(work / "NODEDIFF.J09") - std::chrono::hours(24 * 200));
  const run_result stale = run_mknlx(work, {});
  EXPECT_EQ(stale.status, 1);
  EXPECT_EQ(stale.err, r.err);
  EXPECT_FALSE(fs::exists(work / "NODELIST.009"));
  fs::remove(work / "NODEDIFF.109");
  // Unpacked beside it (arj e NODEDIFF.J09, which gives it the time stored
  // in the archive, days before): the text is used.
  write_file(work / "NODEDIFF.009", DIFF_009);
  fs::last_write_time(work / "NODEDIFF.009",
                      fs::last_write_time(work / "NODEDIFF.J09") - std::chrono::hours(24 * 5));
  const run_result unpacked = run_mknlx(work, {});
  EXPECT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_EQ(read_file(work / "NODELIST.009"), EDITION_009);
}

TEST(MknlxCrc, CheckedUnlessNoCrc) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  std::string edited = EDITION_002;  // an operator's edit after publication
  edited.replace(edited.find(",3,Node_3"), 9, ",4,Node_4");
  write_file(work / "NODELIST.002", edited);
  const std::string computed = std::to_string(nodelist_crc(edited));
  const run_result r = run_mknlx(work, {"NODELIST.002"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mknlx: NODELIST.002: CRC mismatch, " +
                       std::to_string(read_edition_header(first_line(EDITION_002)).crc) +
                       " in its first line, " + computed + " computed (no index written)\n");
  EXPECT_FALSE(fs::exists(work / "NODELIST.NLX"));

  // Found beside a base name, the message says what to do about it.
  const run_result beside = run_mknlx(work, {});
  EXPECT_EQ(beside.status, 1);
  EXPECT_TRUE(beside.err.ends_with(
      " computed; remove it to rebuild it from the older edition and the nodediffs (or fetch it "
      "again), or give --no-crc to compile it anyway (no index written)\n"))
      << beside.err;

  // Only the FTS-5000 form carries a CRC: a clock time after a colon in
  // another first line is none.
  write_file(work / "segment.txt", "; Net 102 segment, updated 2026-01-02 12:30\r\nZone,1\r\n");
  const run_result segment = run_mknlx(work, {"-o", "seg.nlx", "segment.txt"});
  EXPECT_EQ(segment.status, 0) << segment.err;

  const run_result forced = run_mknlx(work, {"--no-crc", "NODELIST.002"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(run_mknlx(work, {"--list"}).out, "1:1/0\n1:100/0\n1:100/1\n1:100/4\n");
}

TEST(Mknlx, MessagesAreMaskedOnATerminal) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "x.txt", "Zone,1\n\x1B]0;owned\x07,5\n,6\n");
  run_options options;
  options.cwd = work.string();
  options.terminal = true;
  const run_result r = run_program({MKNLX_PATH, "x.txt"}, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.terminal.find("x.txt:2: unknown keyword \"?]0;owned?\""), std::string::npos)
      << r.terminal;
  EXPECT_EQ(r.terminal.find('\x1B'), std::string::npos);

  // Into a pipe (cron's mail) the same: messages are diagnostics.
  write_file(work / "y.txt", "Zone,1\nBad\x1B[2J\r,x\n,6\n");
  const run_result piped = run_mknlx(work, {"y.txt"});
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.err,
            "y.txt:2: unknown keyword \"Bad?[2J?\"\n"
            "mknlx: wrote NODELIST.NLX from y.txt: 2 nodes listed (1 zone, 0 nets, 1 node), 1 line "
            "skipped\n");
}

TEST(MknlxList, IndexesThatTheLookupReadsAsFarAsTheyGo) {
  struct list_case {
    std::string bytes;
    int status;
    std::string out;
    std::string err;
  };
  const list_case cases[] = {
      {le_words({0xFFFF, 1, 5, 0xFFFE}), 0, "1:1/0\n1:1/5\n",
       "mknlx: x.nlx: ends with a net marker without its number\n"},
      {le_words({0xFFFF, 1, 5, 0xFFFF}), 0, "1:1/0\n1:1/5\n",
       "mknlx: x.nlx: ends with a zone marker without its number\n"},
      {le_words({0xFFFF, 2, 1, 0xFFFF, 1, 4}), 2, "2:2/0\n2:2/1\n1:1/0\n1:1/4\n",
       "mknlx: x.nlx: zone 1 comes after zone 2; nodechk stops at the first zone above the one it "
       "looks for and misses what follows\n"},
      {"", 0, "", ""},
  };
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  for (const list_case& c : cases) {
    write_file(work / "x.nlx", c.bytes);
    const run_result r = run_mknlx(work, {"--list", "x.nlx"});
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.out, c.out) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  fs::create_directory(work / "dir.nlx");
  const run_result dir = run_mknlx(work, {"--list", "dir.nlx"});
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.err, "mknlx: dir.nlx is not a regular file\n");
  // A FIFO is refused at once, never waited on.
  ASSERT_EQ(::mkfifo((work / "NODELIST.NLX").c_str(), 0600), 0);
  const run_result fifo = run_mknlx(work, {"--list"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_EQ(fifo.err, "mknlx: NODELIST.NLX is not a regular file\n");
}

TEST(MknlxList, StreamsALargeIndex) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  std::vector<unsigned> words = {0xFFFF, 3};
  for (unsigned n = 1; n <= 100000; ++n)
    words.push_back(n % 60000 + 1);
  write_file(work / "big.nlx", le_words(words));
  const run_result r = run_mknlx(work, {"--list", "big.nlx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 100001);
  EXPECT_TRUE(r.out.ends_with("\n3:3/40001\n")) << r.out.substr(r.out.size() - 30);
}

// Output that cannot be written: a message and status 1.
TEST(Mknlx, StandardOutputThatCannotBeWritten) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "NODELIST.NLX", le_words({0xFFFF, 1, 5}));
  const std::string full = "mknlx: cannot write to standard output: No space left on device\n";
  const std::string closed = "mknlx: cannot write to standard output: Bad file descriptor\n";
  for (const char* option : {"--help", "--version", "--list"}) {
    run_options to_full;
    to_full.cwd = work.string();
    to_full.stdout_path = "/dev/full";
    const run_result r = run_program({MKNLX_PATH, option}, to_full);
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.err, full) << option;

    run_options to_closed;
    to_closed.cwd = work.string();
    to_closed.closed_stdout = true;
    const run_result c = run_program({MKNLX_PATH, option}, to_closed);
    EXPECT_EQ(c.status, 1) << option;
    EXPECT_EQ(c.err, closed) << option;
  }
  const run_result version = run_mknlx(work, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "mknlx " + std::string(GWT_VERSION) + "\n" + archive_formats() + "\n");
  EXPECT_EQ(version.err, "");
}

// --- The weekly update: never silent when the chain stops, never a file lost.

const std::string DAY_016 = ";A FidoNet Nodelist for Friday, January 16, 2026 -- Day number 016";
const std::string EDITION_016 =
    edition_text(DAY_016, BODY_009 + ",6,Node_6,Somewhere,Sysop,1-2-3,9600\r\n");
// 009 -> 016: node 6 added at the end.
const std::string DIFF_016 = first_line_of(EDITION_009) + "D1\r\nA1\r\n" +
                             first_line_of(EDITION_016) +
                             "C6\r\nA1\r\n,6,Node_6,Somewhere,Sysop,1-2-3,9600\r\n\x1A";

std::string stall_note(const std::string& diff, const std::string& newest) {
  return "mknlx: " + diff +
         ": fits no edition on hand: it applies to the edition of January 9, 2026, and the newest "
         "on hand is " +
         newest +
         "; the index is compiled from that one: fetch the nodediffs in between or a newer full "
         "nodelist\n";
}

// A week's nodediff that never arrived: every run says so (status 2) and
// compiles the newest edition on hand, until the missing diff or a newer
// full edition resumes the chain; then all is quiet again.
TEST(MknlxStall, AMissedWeekIsSaidEveryRunUntilTheChainResumes) {
  struct resume_case {
    const char* name;
    const std::string* bytes;
  };
  const resume_case resumes[] = {{"NODEDIFF.009", &DIFF_009}, {"NODELIST.009", &EDITION_009}};
  for (const resume_case& resume : resumes) {
    temp_dir tmp;
    const fs::path work = fresh_work_dir(tmp);
    write_file(work / "NODELIST.360", EDITION_360);
    write_file(work / "NODEDIFF.002", DIFF_002);  // applied: its result is on hand
    write_file(work / "NODELIST.002", EDITION_002);
    write_file(work / "NODEDIFF.016", DIFF_016);
    const std::string stalled =
        stall_note("NODEDIFF.016", "NODELIST.002 of January 2, 2026") +
        "mknlx: wrote NODELIST.NLX from NODELIST.002 of January 2, 2026: 4 nodes listed (1 zone, "
        "1 net, 2 nodes), 0 lines skipped\n";
    for (int run = 0; run < 2; ++run) {
      const run_result r = run_mknlx(work, {});
      EXPECT_EQ(r.status, 2) << resume.name;
      EXPECT_EQ(r.err, stalled) << resume.name;
      EXPECT_EQ(run_mknlx(work, {"--list"}).out, LISTING_002);
    }
    // --quiet says it all the same: the status is not 0.
    const run_result quiet = run_mknlx(work, {"--quiet"});
    EXPECT_EQ(quiet.status, 2);
    EXPECT_EQ(quiet.err, stalled);

    write_file(work / resume.name, *resume.bytes);
    const run_result resumed = run_mknlx(work, {});
    EXPECT_EQ(resumed.status, 0) << resume.name << ": " << resumed.err;
    EXPECT_EQ(read_file(work / "NODELIST.016"), EDITION_016) << resume.name;
    EXPECT_TRUE(
        resumed.err.ends_with("mknlx: wrote NODELIST.NLX from NODELIST.016 of January "
                              "16, 2026: 7 nodes listed (1 zone, 2 nets, 4 nodes), 0 "
                              "lines skipped\n"))
        << resumed.err;
    const run_result quiet_again = run_mknlx(work, {"-q"});
    EXPECT_EQ(quiet_again.status, 0);
    EXPECT_EQ(quiet_again.err, "");
    EXPECT_EQ(quiet_again.out, "");
  }
}

// A diff that fits but makes an older edition, and one whose result has
// the day number of its base: refused, status 1, every file kept.
TEST(MknlxDiffs, ADiffNeverMakesAnOlderEditionNorReplacesOne) {
  const std::string reissued_first =
      ";A FidoNet Nodelist for Friday, January 9, 2026 (reissued) -- Day number 009";
  const std::string reissued = edition_text(reissued_first, BODY_009 + "Zone,2\r\n");
  struct refused_case {
    std::string diff;
    std::string err;
  };
  const refused_case cases[] = {
      {first_line_of(EDITION_009) + "D1\r\nA1\r\n" + first_line_of(EDITION_002) + "C4\r\nD2\r\n",
       "mknlx: NODEDIFF.016: the edition it makes, of January 2, 2026, is older than the edition "
       "it applies to, NODELIST.009 of January 9, 2026; refused: remove NODEDIFF.016 (no index "
       "written)\n"},
      {first_line_of(EDITION_009) + "D1\r\nA1\r\n" + first_line_of(reissued) +
           "C6\r\nA1\r\nZone,2\r\n",
       "mknlx: NODELIST.009 holds the edition that the new one is made from, of January 9, 2026, "
       "and the new one carries its day number; the edition made from NODELIST.009 and "
       "NODEDIFF.016 would replace it, so both are kept and nothing is written: fetch the new "
       "edition as a full nodelist (no index written)\n"},
  };
  for (const refused_case& c : cases) {
    temp_dir tmp;
    const fs::path work = fresh_work_dir(tmp);
    write_file(work / "NODELIST.009", EDITION_009);
    write_file(work / "NODEDIFF.016", c.diff);
    const std::vector<std::string> before = dir_entries(work);
    const run_result r = run_mknlx(work, {"--force"});
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(work / "NODELIST.009"), EDITION_009);
    EXPECT_EQ(dir_entries(work), before);
  }
}

// The new edition's name taken by a link, a FIFO or a directory: refused,
// and nothing is written through it.
TEST(MknlxDiffs, TheNewEditionIsNeverWrittenThroughALinkOrAFifo) {
  struct taken_case {
    const char* what;
    std::string err;
  };
  const taken_case cases[] = {
      {"link",
       "mknlx: NODELIST.009 is a symbolic link; a new edition is never written through one "
       "(remove it) (no index written)\n"},
      {"dangling",
       "mknlx: NODELIST.009 is a symbolic link; a new edition is never written "
       "through one (remove it) (no index written)\n"},
      {"fifo", "mknlx: NODELIST.009 is not a regular file (no index written)\n"},
      {"dir", "mknlx: NODELIST.009 is not a regular file (no index written)\n"},
  };
  for (const taken_case& c : cases) {
    temp_dir tmp;
    const fs::path work = fresh_work_dir(tmp);
    write_file(fs::path(tmp.path) / "victim", "the operator's file");
    write_file(work / "NODELIST.002", EDITION_002);
    write_file(work / "NODEDIFF.009", DIFF_009);
    const std::string what = c.what;
    if (what == "link")
      fs::create_symlink("../victim", work / "NODELIST.009");
    else if (what == "dangling")
      fs::create_symlink("../made", work / "NODELIST.009");
    else if (what == "fifo")
      ASSERT_EQ(::mkfifo((work / "NODELIST.009").c_str(), 0600), 0);
    else
      fs::create_directory(work / "NODELIST.009");
    const std::vector<std::string> before = dir_entries(work);
    const run_result r = run_mknlx(work, {});
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_TRUE(r.err.ends_with(c.err)) << what << ": " << r.err;
    EXPECT_EQ(read_file(fs::path(tmp.path) / "victim"), "the operator's file") << what;
    EXPECT_FALSE(fs::exists(fs::path(tmp.path) / "made")) << what;
    EXPECT_EQ(dir_entries(work), before) << what;
  }
}

// A first line in the distribution form whose CRC cannot be read: the list
// is compiled, and a note says that its CRC was not checked (status 2).
// A byte-order mark before the first line is skipped and the CRC checked.
TEST(MknlxCrc, ACrcThatCannotBeReadIsSaid) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  const std::string body = "Zone,1\r\n,1\r\n";
  for (const char* first : {
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 0009 : 12345",
           ";A FidoNet Nodelist for Friday, January 9, 2026 : 12345",
           ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 ; 12345",
       }) {
    write_file(work / "list.txt", std::string(first) + "\r\n" + body);
    const run_result r = run_mknlx(work, {"--force", "list.txt"});
    EXPECT_EQ(r.status, 2) << first;
    EXPECT_TRUE(
        r.err.starts_with("mknlx: list.txt: the CRC in its first line cannot be read (it "
                          "should end \"Day number nnn : ddddd\"); not checked\n"))
        << r.err;
    // --no-crc asks for no check: nothing to say.
    EXPECT_EQ(run_mknlx(work, {"--no-crc", "-q", "--force", "list.txt"}).status, 0) << first;
  }
  const std::string bom = "\xEF\xBB\xBF";
  write_file(work / "bom.txt", bom + EDITION_002);
  const run_result good = run_mknlx(work, {"--force", "bom.txt"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err,
            "mknlx: wrote NODELIST.NLX from bom.txt of January 2, 2026: 4 nodes listed (1 zone, 1 "
            "net, 2 nodes), 0 lines skipped\n");
  std::string edited = bom + EDITION_002;
  edited.replace(edited.find(",3,Node_3"), 9, ",4,Node_4");
  write_file(work / "bom.txt", edited);
  const run_result bad = run_mknlx(work, {"--force", "bom.txt"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.starts_with("mknlx: bom.txt: CRC mismatch, ")) << bad.err;
}

// Two copies of one diff (packed and unpacked): the other is tried when
// one fails, whichever comes first.  A packed file mknlx cannot read is
// passed over only beside a dated copy of it.
TEST(MknlxDiffs, TwoCopiesOfOneDiffAndDamagedArchives) {
  const std::string broken = first_line_of(EDITION_002) + "C99\r\n";
  const std::string damaged_zip = std::string("PK\x03\x04", 4) + std::string(60, '\x07');
  struct copies_case {
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::string err_end;
    std::vector<std::string> args = {};
  };
  std::string failing = DIFF_009;  // its result fails its CRC
  failing.replace(failing.find("Node_5"), 6, "Node_6");
  const copies_case cases[] = {
      {{{"NODEDIFF.009", broken}, {"nodediff.z09", packed({{"NODEDIFF.009", DIFF_009}}, "zip")}},
       0,
       "0 lines skipped\n"},
      {{{"NODEDIFF.009", DIFF_009}, {"nodediff.z09", packed({{"NODEDIFF.009", broken}}, "zip")}},
       0,
       "0 lines skipped\n"},
      {{{"NODEDIFF.009", DIFF_009}, {"NODEDIFF.Z09", damaged_zip}}, 0, "0 lines skipped\n"},
      {{{"NODEDIFF.009", "not a diff\r\n"}, {"NODEDIFF.Z09", damaged_zip}},
       1,
       "mknlx: NODEDIFF.Z09: cannot read the archive: "},
      {{{"NODEDIFF.009", "not a diff\r\n"},
        {"NODEDIFF.J09", std::string("\x60\xEA") + std::string(40, '\x01')}},
       1,
       "mknlx: NODEDIFF.J09: an ARJ archive, which mknlx does not read; unpack it with arj "
       "(Debian package arj) (no index written)\n"},
      {{{"NODEDIFF.009", broken}},
       1,
       "mknlx: NODEDIFF.009: goes past the end of the old edition (no index written)\n"},
      // --no-crc takes a copy whose result fails its CRC only when no
      // other copy passes it.
      {{{"NODEDIFF.009", failing}, {"nodediff.z09", packed({{"NODEDIFF.009", DIFF_009}}, "zip")}},
       0,
       "0 lines skipped\n",
       {"--no-crc"}},
  };
  for (const copies_case& c : cases) {
    temp_dir tmp;
    const fs::path work = fresh_work_dir(tmp);
    write_file(work / "NODELIST.002", EDITION_002);
    for (const auto& [name, bytes] : c.files)
      write_file(work / name, bytes);
    const run_result r = run_mknlx(work, c.args);
    EXPECT_EQ(r.status, c.status) << c.files[0].first << ": " << r.err;
    if (c.status == 0)
      EXPECT_EQ(read_file(work / "NODELIST.009"), EDITION_009);
    else
      EXPECT_FALSE(fs::exists(work / "NODELIST.009"));
    if (c.err_end.starts_with("mknlx: NODEDIFF.Z09")) {
      EXPECT_TRUE(r.err.starts_with(c.err_end)) << r.err;
    } else if (c.err_end.find("goes past") == std::string::npos) {
      EXPECT_TRUE(r.err.ends_with(c.err_end)) << r.err;
    }
  }
}

// A base name and an edition of it, a list named twice, NODELIST.* in a
// gateway directory (the index among the names): each list compiled once.
TEST(MknlxEditions, ListsNamedTogetherAreCompiledOnce) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "NODELIST.360", EDITION_360);
  write_file(work / "NODELIST.002", EDITION_002);
  write_file(work / "local.txt", "Zone,1\r\nHost,7\r\n");
  const run_result base = run_mknlx(work, {"NODELIST", "NODELIST.360"});
  EXPECT_EQ(base.status, 0) << base.err;
  EXPECT_EQ(base.err,
            "mknlx: NODELIST.360: an edition of the list NODELIST, which gives its newest "
            "edition; left out (two editions of one list are never merged)\n"
            "mknlx: wrote NODELIST.NLX from NODELIST.002 of January 2, 2026: 4 nodes listed (1 "
            "zone, 1 net, 2 nodes), 0 lines skipped\n");

  // The glob NODELIST.* takes NODELIST.NLX, the index, too.
  const run_result glob = run_mknlx(work, {"NODELIST.002", "NODELIST.360", "NODELIST.NLX"});
  EXPECT_EQ(glob.status, 0) << glob.err;
  EXPECT_EQ(run_mknlx(work, {"--list"}).out, LISTING_002);

  // Named twice: compiled once.  Zone 1 from two lists is one zone.
  const run_result twice = run_mknlx(work, {"local.txt", "./local.txt", "-o", "two.nlx"});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(twice.err,
            "mknlx: ./local.txt: named more than once; compiled once\n"
            "mknlx: wrote two.nlx from local.txt: 2 nodes listed (1 zone, 1 net, 0 nodes), 0 lines "
            "skipped\n");
  const run_result merged = run_mknlx(work, {"local.txt", "NODELIST.002", "-o", "two.nlx"});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_TRUE(merged.err.ends_with(": 6 nodes listed (1 zone, 2 nets, 2 nodes), 0 lines skipped\n"))
      << merged.err;
}

// --quiet: nothing at all when all went well; everything otherwise.
TEST(Mknlx, QuietSaysNothingWhenAllWentWell) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "NODELIST.002", EDITION_002);
  write_file(work / "NODEDIFF.009", DIFF_009);
  const run_result r = run_mknlx(work, {"-q"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(work / "NODELIST.009"), EDITION_009);
  write_file(work / "bad.txt", "Zone,1\r\nHots,2\r\n");
  const run_result skipped = run_mknlx(work, {"--quiet", "--force", "bad.txt"});
  EXPECT_EQ(skipped.status, 2);
  EXPECT_EQ(skipped.err,
            "bad.txt:2: unknown keyword \"Hots\"\n"
            "mknlx: wrote NODELIST.NLX from bad.txt: 1 node listed (1 zone, 0 nets, 0 nodes), 1 "
            "line skipped\n");
  const run_result failed = run_mknlx(work, {"-q", "none.txt"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.err.starts_with("mknlx: none.txt: no such file")) << failed.err;
}

// "--" ends the options and "-" alone is a file name.
TEST(Mknlx, DashesInArguments) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  write_file(work / "-o", "Zone,3\r\n");
  write_file(work / "-", "Zone,4\r\n");
  const run_result r = run_mknlx(work, {"--", "-o", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "mknlx: wrote NODELIST.NLX from -o, -: 2 nodes listed (2 zones, 0 nets, 0 nodes), 0 "
            "lines skipped\n");
  const run_result dash = run_mknlx(work, {"-", "-q", "--force"});
  EXPECT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(run_mknlx(work, {"--list"}).out, "4:4/0\n");
}

// Editions of day 100 and up, a base in another directory with its diffs
// beside it, a blank line after a diff's last command.
TEST(MknlxDiffs, DayHundredInAnotherDirectory) {
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  fs::create_directory(work / "lists");
  const std::string day_093 = ";A FidoNet Nodelist for Friday, April 3, 2026 -- Day number 093";
  const std::string day_100 = ";A FidoNet Nodelist for Friday, April 10, 2026 -- Day number 100";
  const std::string edition_093 = edition_text(day_093, BODY_002);
  const std::string edition_100 = edition_text(day_100, BODY_009);
  write_file(work / "lists/NODELIST.093", edition_093);
  write_file(work / "lists/NODEDIFF.100",
             first_line_of(edition_093) + "D1\r\nA1\r\n" + first_line_of(edition_100) +
                 "C4\r\nA2\r\nHost,200,Net_200,Somewhere,Coord,1-2-1,9600\r\n"
                 ",5,Node_5,Somewhere,Sysop,1-2-2,9600\r\n\r\n\x1A");
  write_file(work / "NODEDIFF.100", "not beside the base");
  const run_result r = run_mknlx(work, {"-o", "lists/x.nlx", "lists/NODELIST"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(work / "lists/NODELIST.100"), edition_100);
  EXPECT_EQ(r.err,
            "mknlx: wrote lists/NODELIST.100 from lists/NODELIST.093 and lists/NODEDIFF.100\n"
            "mknlx: wrote lists/x.nlx from lists/NODELIST.100 of April 10, 2026: 6 nodes listed "
            "(1 zone, 2 nets, 3 nodes), 0 lines skipped\n");
}

// An allocation that fails is a message and status 1, never an abort.
// (An address space limit and the sanitizers' shadow memory do not mix.)
TEST(Mknlx, RunningOutOfMemoryIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
#endif
  temp_dir tmp;
  const fs::path work = fresh_work_dir(tmp);
  // 200 MiB of nodelist lines, packed into a few hundred kilobytes.
  std::string big = "Zone,1\r\n";
  while (big.size() < (std::size_t{200} << 20))
    big += ",1,Node,Somewhere,Sysop,1-1-1,9600\r\n";
  write_file(work / "big.gz", packed({{"big", big}}, "gzip"));
  big.clear();
  big.shrink_to_fit();
  run_options options;
  options.cwd = work.string();
  options.memory_limit = std::size_t{128} << 20;
  const run_result r = run_program({MKNLX_PATH, "big.gz"}, options);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "mknlx: out of memory (no index written)\n");
  EXPECT_FALSE(fs::exists(work / "NODELIST.NLX"));
}

// An archive that unpacks to more than the 256 MiB a list may hold is
// refused without holding more than that: under a limit that the
// unpacked bytes fit in, but not twice over, the message is the limit's,
// not "out of memory".  A zip states the size, and is refused before a
// byte is unpacked; a gzip file does not, and is unpacked up to the limit.
TEST(Mknlx, AnArchivePastTheSizeLimitIsRefusedWithinIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
#endif
  const archive_member big = {"NODELIST.002", std::string(std::size_t{1} << 20, '\n'), 257};
  const struct {
    const char* name;
    const char* format;
    const char* member;  // as the archive names it: a gzip file's is "data"
  } archives[] = {{"NODELIST.Z02", "zip", "NODELIST.002"}, {"nodelist.gz", "gzip", "data"}};
  for (const auto& a : archives) {
    temp_dir tmp;
    const fs::path work = fresh_work_dir(tmp);
    write_file(work / a.name, packed({big}, a.format));
    run_options options;
    options.cwd = work.string();
    options.memory_limit = std::size_t{480} << 20;
    const run_result r = run_program({MKNLX_PATH, a.name}, options);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, std::string("mknlx: ") + a.name + ": " + a.member +
                         " unpacks to more than 256 MiB (no index written)\n");
  }
}

// --- A new operator's runs in a gateway with NODELIST.009 and this
// week's NODEDIFF.016: each way a file could be lost or a fault go unsaid.

struct gateway_case {
  const char* what;
  void (*make)(const fs::path& work);  // after NODELIST.009 and NODEDIFF.016
  std::vector<std::string> args;
  int status;
  std::vector<std::string> said;  // parts of standard error, in order
  bool made_016;                  // NODELIST.016 written, as EDITION_016
  long long file_size_limit = -1;
};

std::string cr_only(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\n')
      out += c;
  return out;
}

const std::string CR_ALONE =
    ": lines end in CR alone; mknlx reads lines that end in CR LF or LF (convert the file, with "
    "mac2unix of the Debian package dos2unix, say) (no index written)\n";

const gateway_case GATEWAY_CASES[] = {
    {"-o a dangling link to the new edition",
     [](const fs::path& work) { fs::create_symlink("NODELIST.016", work / "idx"); },
     {"-o", "idx"},
     1,
     {"mknlx: idx is the new edition that this run writes (NODELIST.016) (no index written)\n"},
     false},
    {"-o a link to a dangling link to the new edition",
     [](const fs::path& work) {
       fs::create_directory(work / "sub");
       fs::create_symlink("../NODELIST.016", work / "sub/hop");
       fs::create_symlink("sub/hop", work / "idx");
     },
     {"-o", "idx"},
     1,
     {"is the new edition that this run writes"},
     false},
    // Below the new edition's size, above the message's: the harness keeps
    // standard error in a file too.
    {"a file size limit",
     [](const fs::path&) {},
     {},
     1,
     {"mknlx: cannot write NODELIST.016: File too large (no index written)\n"},
     false,
     100},
    {"-o in a missing directory",
     [](const fs::path&) {},
     {"-o", "nodir/x.nlx"},
     1,
     {"mknlx: cannot create a temporary file for nodir/x.nlx: No such file or directory (no "
      "index written)\n"},
     false},
    {"-o below a file",
     [](const fs::path&) {},
     {"-o", "NODELIST.009/x.nlx"},
     1,
     {"mknlx: cannot create a temporary file for NODELIST.009/x.nlx: Not a directory (no index "
      "written)\n"},
     false},
    {"a named list whose lines end in CR alone",
     [](const fs::path& work) { write_file(work / "x.txt", cr_only(EDITION_009)); },
     {"x.txt"},
     1,
     {"mknlx: x.txt" + CR_ALONE},
     false},
    {"a diff whose lines end in CR alone",
     [](const fs::path& work) { write_file(work / "NODEDIFF.016", cr_only(DIFF_016)); },
     {"-q"},
     1,
     {"mknlx: NODEDIFF.016" + CR_ALONE},
     false},
    {"an empty diff",
     [](const fs::path& work) { write_file(work / "NODEDIFF.023", ""); },
     {"-q"},
     2,
     {"mknlx: NODEDIFF.023: no publication date in its first line; not taken as a nodediff\n",
      "mknlx: wrote NODELIST.NLX from NODELIST.016 of January 16, 2026"},
     true},
    // Cut short after its first line, it does not say its result; but it
    // applies to an edition newer than the one on hand: the chain stopped.
    {"a diff cut short, for an edition not on hand",
     [](const fs::path& work) {
       write_file(work / "NODEDIFF.030",
                  ";A FidoNet Nodelist for Friday, January 23, 2026 -- Day number 023 : "
                  "12345\r\nD1\r\n");
     },
     {"-q"},
     2,
     {"mknlx: NODEDIFF.030: fits no edition on hand: it applies to the edition of January 23, "
      "2026, and the newest on hand is NODELIST.016 of January 16, 2026; the index is compiled "
      "from that one"},
     true},
    // One cut short for an edition older than the one on hand is an old
    // diff: nothing to say.
    {"an old diff cut short",
     [](const fs::path& work) {
       write_file(work / "NODEDIFF.002",
                  ";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 : "
                  "12345\r\nD1\r\n");
     },
     {"-q"},
     0,
     {},
     true},
    {"a binary diff",
     [](const fs::path& work) {
       write_file(work / "NODEDIFF.016", std::string("\x00\x01\xFF\r\x80\x1B", 6));
     },
     {"-q"},
     2,
     {"mknlx: NODEDIFF.016: no publication date in its first line; not taken as a nodediff\n"},
     false},
    {"an empty edition",
     [](const fs::path& work) { write_file(work / "NODELIST.023", ""); },
     {"-q"},
     2,
     {"mknlx: NODELIST.023: no publication date in its first line; not taken as an edition\n"},
     true},
    {"a diff with LF line ends",
     [](const fs::path& work) {
       std::string lf;
       for (char c : DIFF_016)
         if (c != '\r')
           lf += c;
       write_file(work / "NODEDIFF.016", lf);
     },
     {"-q"},
     0,
     {},
     true},
    {"NODELIST.* with the index",
     [](const fs::path& work) {
       write_file(work / "NODELIST.NLX", le_words({0xFFFF, 1}));
     },
     {"NODELIST.009", "NODELIST.NLX"},
     0,
     {"mknlx: NODELIST.NLX: an index, not an edition of the list beside it; left out\n"
      "mknlx: NODELIST.009 (named with the index of its list): taken as the base name NODELIST "
      "(its newest edition, brought up to date with the nodediffs beside it)\n"},
     true},
    {"an edition named alone",
     [](const fs::path&) {},
     {"-q", "NODELIST.009"},
     2,
     {"mknlx: NODEDIFF.016: fits NODELIST.009, which is named as a file and compiled as it is, "
      "so the nodediff is not applied: give the base name NODELIST (or no LIST) to bring the "
      "edition up to date\n"},
     false},
    {"the same edition packed and unpacked",
     [](const fs::path& work) {
       write_file(work / "NODELIST.Z09", packed({{"NODELIST.009", EDITION_009}}, "zip"));
     },
     {"NODELIST.Z09", "NODELIST.009"},
     0,
     {"mknlx: NODELIST.Z09 and 1 other edition of its list: taken as the base name NODELIST"},
     true},
    {"a diff for a reissued edition",
     [](const fs::path& work) {
       const std::string reissued = edition_text(
           ";A FidoNet Nodelist for Friday, January 9, 2026 (reissued) -- Day number 009",
           BODY_009);
       write_file(work / "NODEDIFF.016",
                  first_line_of(reissued) + DIFF_016.substr(first_line_of(DIFF_016).size()));
     },
     {},
     2,
     {"mknlx: NODEDIFF.016: fits no edition on hand: it applies to an edition of January 9, "
      "2026, and the newest on hand, NODELIST.009 of January 9, 2026, is of that date but its "
      "first line differs (the edition was reissued); the index is compiled from that one"},
     false},
    {"a diff that continues from the reissued edition on hand",
     [](const fs::path& work) {
       const std::string reissued = edition_text(
           ";A FidoNet Nodelist for Friday, January 9, 2026 (reissued) -- Day number 009",
           BODY_009);
       write_file(work / "NODELIST.Z09", packed({{"NODELIST.009", reissued}}, "zip"));
       write_file(work / "NODEDIFF.016",
                  first_line_of(reissued) + DIFF_016.substr(first_line_of(DIFF_016).size()));
     },
     {},
     0,
     {"mknlx: NODELIST.Z09 and NODELIST.009 are both editions of January 9, 2026, but their first "
      "lines differ; NODELIST.Z09 is taken: NODEDIFF.016 continues from it\n",
      "mknlx: wrote NODELIST.016 from NODELIST.Z09 and NODEDIFF.016\n"},
     true},
    {"both copies of a diff fail",
     [](const fs::path& work) {
       const std::string broken = first_line_of(EDITION_009) + "C99\r\n";
       write_file(work / "NODEDIFF.016", broken);
       write_file(work / "NODEDIFF.Z16", packed({{"NODEDIFF.016", broken + "C1\r\n"}}, "zip"));
     },
     {},
     1,
     {"mknlx: NODEDIFF.016:2: C99 goes past the end of the old edition; the other copy fails "
      "too: NODEDIFF.Z16:2: C99 goes past the end of the old edition (no index written)\n"},
     false},
    {"an edition made by hand with the date of the diff's result",
     [](const fs::path& work) {
       write_file(work / "NODELIST.016", edition_text(DAY_016, BODY_009 + ",7\r\n"));
     },
     {"-q"},
     2,
     {"mknlx: NODEDIFF.016: makes an edition of January 16, 2026 whose first line differs from "
      "that of NODELIST.016 of January 16, 2026, the newest on hand; the index is compiled from "
      "NODELIST.016: remove the one that is wrong\n"},
     false},
    {"the new edition's name taken by a file that is no edition",
     [](const fs::path& work) { write_file(work / "NODELIST.016", "Zone,1\r\n"); },
     {},
     1,
     {"mknlx: NODELIST.016 exists and holds a file that is not an edition (its first line is "
      "not dated); the edition made from NODELIST.009 and NODEDIFF.016 would replace it, so both "
      "are kept and nothing is written: remove or rename it to have the new edition written (no "
      "index written)\n"},
     false},
};

TEST(MknlxGateway, NothingIsLostAndNoFaultGoesUnsaid) {
  for (const gateway_case& c : GATEWAY_CASES) {
    temp_dir tmp;
    const fs::path work = fresh_work_dir(tmp);
    write_file(work / "NODELIST.009", EDITION_009);
    write_file(work / "NODEDIFF.016", DIFF_016);
    c.make(work);
    const bool had_016 = fs::exists(work / "NODELIST.016");
    const std::string before_016 = had_016 ? read_file(work / "NODELIST.016") : "";
    run_options options;
    options.cwd = work.string();
    options.file_size_limit = c.file_size_limit;
    std::vector<std::string> argv = {MKNLX_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const run_result r = run_program(argv, options);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    std::size_t at = 0;
    for (const std::string& part : c.said) {
      const std::size_t found = r.err.find(part, at);
      EXPECT_NE(found, std::string::npos) << c.what << ": " << part << "\nin: " << r.err;
      at = found == std::string::npos ? at : found + part.size();
    }
    if (c.said.empty()) {
      EXPECT_EQ(r.err, "") << c.what;
    }
    if (c.made_016) {
      EXPECT_EQ(read_file(work / "NODELIST.016"), EDITION_016) << c.what;
    } else if (had_016) {
      EXPECT_EQ(read_file(work / "NODELIST.016"), before_016) << c.what;
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(work / "NODELIST.016"))) << c.what;
    }
    EXPECT_EQ(read_file(work / "NODELIST.009"), EDITION_009) << c.what;
    for (const std::string& name : dir_entries(work))
      EXPECT_NE(name[0], '.') << c.what << ": " << name;  // no temporary file left
  }
}

}  // namespace
