// End-to-end runs of the built mknlx in temporary directories.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs mknlx with args in work_dir; its output is caught outside work_dir,
// so that the directory holds only what mknlx leaves there.
run_result run_mknlx(const fs::path& work_dir, std::vector<std::string> args) {
  args.insert(args.begin(), MKNLX_PATH);
  run_options options;
  options.cwd = work_dir.string();
  return run_program(args, options);
}

std::vector<std::string> dir_entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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

// Each value is one two-byte word: 0xFFFF announces a zone number, 0xFFFE a net number, and
// another value is a node of the zone or net last announced. The input names zone 3 first, but the
// index has zone 1 first, because a reader that stops at the first zone above the one it wants
// would miss a lower zone placed later. The skipped Hots line leaves no word behind.
const std::string NODELIST_INDEX = le_words({0xFFFF, 1, 0xFFFE, 100, 4, 5, 0xFFFF, 3, 2});

// What --list prints for NODELIST_INDEX. A zone or net marker counts as a node itself, with node
// number 0, and nodes placed directly below a zone belong to the net that has the zone's number,
// so ",2" under zone 3 becomes 3:3/2. The six lines match the "6 nodes listed (2 zones, 1 net, 3
// nodes)" of the summary.
const std::string NODELIST_LISTING = "1:1/0\n1:100/0\n1:100/4\n1:100/5\n3:3/0\n3:3/2\n";

// umask can only be read by setting it, so the mask is set to 0 and put back at once. The mask
// belongs to the whole process: a file created by another thread between the two calls would get
// the wide mode.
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
  EXPECT_EQ(r.err,
            "nodelist.123:3: unknown keyword \"Hots\"\n"
            "mknlx: wrote NODELIST.NLX: 2 zones, 1 net, 3 nodes, 1 line skipped\n");
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), NODELIST_INDEX);
  EXPECT_EQ(dir_entries(work), (std::vector<std::string>{"NODELIST.NLX", "nodelist.123"}));
  // Readable by others as any new file would be, not mkstemp's 0600.
  struct stat st {};
  ASSERT_EQ(::stat((work / "NODELIST.NLX").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~current_umask());
}

TEST(Mknlx, MergesFilesIntoOutputAndExitsZero) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directories(work / "out");
  write_file(work / "a.txt", "Zone,2\n,1\n");
  write_file(work / "b.txt", "Zone,1\nHost,10\n");
  write_file(work / "c.txt", ";only a comment\n");

  const run_result r = run_mknlx(work, {"a.txt", "-o", "out/INDEX.NLX", "b.txt", "c.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "mknlx: wrote out/INDEX.NLX: 2 zones, 1 net, 1 node, 0 lines skipped\n");
  EXPECT_EQ(read_file(work / "out/INDEX.NLX"), le_words({0xFFFF, 1, 0xFFFE, 10, 0xFFFF, 2, 1}));
  EXPECT_FALSE(fs::exists(work / "NODELIST.NLX"));
  EXPECT_EQ(dir_entries(work / "out"), std::vector<std::string>{"INDEX.NLX"});

  const run_result empty = run_mknlx(work, {"c.txt"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.err, "mknlx: wrote NODELIST.NLX: 0 zones, 0 nets, 0 nodes, 0 lines skipped\n");
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), "");
}

// Compiles one list to two names and lists both. This ties NODELIST_INDEX and NODELIST_LISTING
// together: what the compiler writes is what --list reads back.
TEST(Mknlx, ListRoundTrip) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "nodelist.123", NODELIST);
  // The file name may be joined to -o without a space. These are ASSERTs because the listings
  // below need both files; status 2 is the success expected here, since NODELIST has its one bad
  // line.
  ASSERT_EQ(run_mknlx(work, {"-oother.nlx", "nodelist.123"}).status, 2);
  ASSERT_EQ(run_mknlx(work, {"nodelist.123"}).status, 2);

  // Without a file name --list reads NODELIST.NLX. The number of arguments, 1 or 2, is printed on
  // a failure to tell which of the two forms it was.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list"}, std::vector<std::string>{"--list", "other.nlx"}}) {
    const run_result r = run_mknlx(work, args);
    EXPECT_EQ(r.status, 0) << args.size();
    EXPECT_EQ(r.out, NODELIST_LISTING) << args.size();
    EXPECT_EQ(r.err, "") << args.size();
  }

  // An index that mknlx would not write: listed as the lookup reads it.
  write_file(work / "odd.nlx", le_words({7, 0xFFFF, 2}) + '\x01');
  // The word 7 stands before the first zone marker, so it is listed with zone 0 and net 0 as
  // 0:0/7. The pair 0xFFFF, 2 gives 2:2/0, and the seventh byte is half a word, which is reported
  // without changing the status.
  const run_result odd = run_mknlx(work, {"--list", "odd.nlx"});
  EXPECT_EQ(odd.status, 0);
  EXPECT_EQ(odd.out, "0:0/7\n2:2/0\n");
  EXPECT_EQ(odd.err, "mknlx: odd.nlx: a stray byte at the end, not part of any entry\n");

  const run_result missing = run_mknlx(work, {"--list", "none.nlx"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "mknlx: cannot open none.nlx: No such file or directory\n");
}

TEST(Mknlx, FailedRunLeavesOldIndexAndNoTemporaryFile) {
  struct failing_run {
    std::vector<std::string> args;
    std::string err;
  };
  const failing_run runs[] = {
      {{"good.txt", "missing.txt"},
       "mknlx: cannot open missing.txt: No such file or directory (no index written)\n"},
      {{"sub"}, "mknlx: cannot read sub: Is a directory (no index written)\n"},
      {{"-o", "nodir/NODELIST.NLX", "good.txt"},
       "mknlx: cannot create a temporary file for nodir/NODELIST.NLX: "
       "No such file or directory (no index written)\n"},
      {{"-o", "sub", "good.txt"}, "mknlx: cannot write sub: Is a directory (no index written)\n"},
  };
  for (const failing_run& run : runs) {
    temp_dir tmp;
    const fs::path work = fs::path(tmp.path) / "work";
    fs::create_directories(work / "sub");
    write_file(work / "good.txt", "Zone,1\n,2\n");
    write_file(work / "NODELIST.NLX", "old index");
    const std::vector<std::string> before = dir_entries(work);

    const run_result r = run_mknlx(work, run.args);
    EXPECT_EQ(r.status, 1) << run.err;
    EXPECT_EQ(r.err, run.err);
    EXPECT_EQ(read_file(work / "NODELIST.NLX"), "old index") << run.err;
    EXPECT_EQ(dir_entries(work), before) << run.err;
    EXPECT_TRUE(fs::is_empty(work / "sub")) << run.err;
  }
}

// An index rewritten in place could be read half old and half new. With a rename, a program that
// has opened the file keeps the old one until it closes it, and the next open finds the complete
// new one.
TEST(Mknlx, ReplacesIndexByRenameSoOpenReadersKeepTheOldOne) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "nodelist.123", NODELIST);
  // Nine bytes of text, no real index. It is replaced all the same: the check that an existing
  // file is an index, seen in the failing runs, concerns a file named with -o, and this run uses
  // the default name.
  write_file(work / "NODELIST.NLX", "old index");

  // A lookup that has the old index open while mknlx runs.
  const int reader = ::open((work / "NODELIST.NLX").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  // The run has to finish before the read below. The descriptor was opened earlier, so what it
  // yields afterwards tells whether the old file was kept or overwritten.
  EXPECT_EQ(run_mknlx(work, {"nodelist.123"}).status, 2);
  char buffer[64] = {};
  const ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  // read returns -1 on an error; cast to size_t that would be a huge length, so anything not
  // positive is turned into an empty string, which then fails the comparison in the normal way.
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "old index");
  // Opened by name, the path gives the new index, while the descriptor above still gave the old
  // text.
  EXPECT_EQ(read_file(work / "NODELIST.NLX"), NODELIST_INDEX);
}

TEST(Mknlx, UsageAndBadOptions) {
  temp_dir tmp;
  const fs::path work = fs::path(tmp.path) / "work";
  fs::create_directory(work);
  write_file(work / "a.txt", "Zone,1\n");

  const run_result help = run_mknlx(work, {"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.out.starts_with("usage: mknlx [-o FILE] NODELIST...\n"
                           "       mknlx --list [FILE]\n"))
      << help.out;
  EXPECT_EQ(help.err, "");
  const std::string usage = help.out;
  EXPECT_EQ(run_mknlx(work, {"a.txt", "--help"}).out, usage);

  struct usage_case {
    std::vector<std::string> args;
    std::string message;  // the line before the usage text, if any
  };
  const usage_case cases[] = {
      {{}, ""},
      {{"-x", "a.txt"}, "mknlx: unknown option -x\n"},
      {{"--lsit"}, "mknlx: unknown option --lsit\n"},
      {{"a.txt", "-o"}, "mknlx: option -o needs a file name\n"},
      {{"-o", "x.nlx"}, "mknlx: no nodelist given\n"},
      {{"--list", "a.nlx", "b.nlx"}, "mknlx: --list reads one index file\n"},
      {{"--list", "-o", "x.nlx"}, "mknlx: -o does not go with --list\n"},
  };
  for (const usage_case& c : cases) {
    const run_result r = run_mknlx(work, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, c.message + usage);
  }
  EXPECT_EQ(dir_entries(work), std::vector<std::string>{"a.txt"});
}

}  // namespace
