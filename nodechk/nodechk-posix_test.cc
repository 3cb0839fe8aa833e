#include "nodechk/lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/nlx_reference.h"
#include "tests/test_support.h"
#include "version.h"

namespace {

// Runs in a fresh directory that holds the index under test.
class IndexLookup : public testing::Test {
 protected:
  void write_index(const std::string& bytes) const { write_file(dir_.file(NODELIST_NAME), bytes); }

  temp_cwd cwd_;
  const temp_dir& dir_ = cwd_.dir;
};

struct query {
  unsigned zone, net, node;
  int listed;
};

struct index_case {
  const char* what;
  std::string bytes;
  std::vector<query> queries;
};

TEST_F(IndexLookup, AnswersAsTheWordsSay) {
  const index_case cases[] = {
      {"empty index", "", {{1, 1, 0, 0}, {0, 0, 0, 0}}},
      {"zone 1, node 5 in net 1, then net 100 with node 7",
       le_words({0xFFFF, 1, 5, 0xFFFE, 100, 7}),
       {{1, 1, 0, 1},
        {1, 1, 5, 1},
        {1, 100, 0, 1},
        {1, 100, 7, 1},
        {1, 100, 5, 0},
        {1, 1, 7, 0},
        {2, 100, 7, 0}}},
      {"zones out of order: the scan gives up at zone 2",
       le_words({0xFFFF, 2, 3, 0xFFFF, 1, 4}),
       {{2, 2, 3, 1}, {1, 1, 4, 0}}},
      {"zone numbers compare unsigned",
       le_words({0xFFFF, 32768, 1, 0xFFFF, 32769, 2}),
       {{1, 1, 1, 0}, {32768, 32768, 1, 1}, {32769, 32769, 2, 1}}},
      {"a node word before any zone marker", le_words({9}), {{0, 0, 9, 1}, {1, 0, 9, 0}}},
      {"a net marker that ends the file",
       le_words({0xFFFF, 1, 0xFFFE, 5}),
       {{1, 5, 0, 1}, {1, 5, 5, 0}}},
      {"a zone marker that ends the file", le_words({0xFFFF, 3}), {{3, 3, 0, 1}, {3, 3, 3, 0}}},
      {"a lone zone marker at the end",
       le_words({0xFFFF, 1, 2, 0xFFFF}),
       {{1, 1, 2, 1}, {1, 1, 3, 0}, {2, 2, 0, 0}}},
      {"a lone net marker at the end",
       le_words({0xFFFF, 1, 2, 0xFFFE}),
       {{1, 1, 2, 1}, {1, 0xFFFE, 0, 0}}},
      {"line-end and end-of-file bytes are plain node words",
       le_words({0xFFFF, 1, 0x0A0D, 0x001A}),
       {{1, 1, 0x0A0D, 1}, {1, 1, 26, 1}}},
      {"an odd last byte plays no part",
       le_words({0xFFFF, 1, 7}) + std::string(1, '\x08'),
       {{1, 1, 7, 1}, {1, 1, 8, 0}, {1, 1, 0x0800, 0}}},
      {"nodes 65534 and 65535 are never listed",
       le_words({0xFFFF, 1, 0xFFFE, 1, 0xFFFF, 1}),
       {{1, 1, 0xFFFE, 0}, {1, 1, 0xFFFF, 0}, {1, 1, 0, 1}}},
      {"the same node twice", le_words({0xFFFF, 1, 4, 4}), {{1, 1, 4, 1}}},
      {"markers carry 0xFFFF and 0xFFFE as numbers",
       le_words({0xFFFF, 0xFFFE, 0xFFFE, 0xFFFF, 3}),
       {{0xFFFE, 0xFFFE, 0, 1}, {0xFFFE, 0xFFFF, 0, 1}, {0xFFFE, 0xFFFF, 3, 1}}},
      {"a zone split over two blocks resets the net",
       le_words({0xFFFF, 1, 0xFFFE, 9, 0xFFFF, 1, 5}),
       {{1, 1, 5, 1}, {1, 9, 5, 0}}},
  };
  for (const index_case& c : cases) {
    write_index(c.bytes);
    for (const query& q : c.queries) {
      EXPECT_EQ(
          nodelist_has_node(static_cast<std::uint16_t>(q.zone), static_cast<std::uint16_t>(q.net),
                            static_cast<std::uint16_t>(q.node)),
          q.listed)
          << c.what << ": " << q.zone << ":" << q.net << "/" << q.node;
    }
    EXPECT_EQ(nodelist_file.handle, -1);  // closed after every lookup
  }
}

// Word-at-a-time reading of the index, the plain way.
int reference_scan(const std::string& bytes, std::uint16_t zone, std::uint16_t net,
                   std::uint16_t node) {
  return nlx_reference_lookup(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                              zone, net, node);
}

// Large indexes cross many 2048-byte blocks, with markers and odd lengths
// at every position; the scan must agree with the plain reading.
TEST_F(IndexLookup, AgreesWithWordAtATimeReadingAcrossBlocks) {
  // A fixed seed: a failure must be reproducible.
  std::mt19937 engine(20261222);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  const auto rng = [&engine] { return static_cast<unsigned>(engine()); };
  for (int round = 0; round < 30; ++round) {
    std::vector<unsigned> words;
    unsigned zone = 1;
    const int length = 500 + static_cast<int>(rng() % 5000);
    for (int i = 0; i < length; ++i) {
      const unsigned r = rng() % 100;
      if (r < 2) {
        zone += rng() % 2;
        words.insert(words.end(), {0xFFFF, zone});
      } else if (r < 8) {
        words.insert(words.end(), {0xFFFE, rng() % 8});
      } else if (r < 9) {
        // Marker values as net numbers: only the word-by-word reading tells
        // them from markers.
        words.insert(words.end(), {0xFFFE, 0xFFFE + rng() % 2});
      } else {
        words.push_back(rng() % 12);
      }
    }
    std::string bytes = le_words(words);
    if (round % 2 == 1)
      bytes += static_cast<char>(rng() % 256);
    if (round % 3 == 2)
      bytes.pop_back();  // a marker's number may be cut in half
    write_index(bytes);
    for (int q = 0; q < 40; ++q) {
      const auto z = static_cast<std::uint16_t>(1 + rng() % (zone + 1));
      const auto n = static_cast<std::uint16_t>(q % 10 == 0 ? 0xFFFE + rng() % 2 : rng() % 9);
      const auto f = static_cast<std::uint16_t>(rng() % 13);
      ASSERT_EQ(nodelist_has_node(z, n, f), reference_scan(bytes, z, n, f))
          << "round " << round << " " << z << ":" << n << "/" << f;
    }
  }
}

// The index is read in blocks of NLX_BLOCK_SIZE bytes: a marker in the
// last word of one block and its number in the first word of the next,
// and indexes that end just after a block, are read as the words say.
TEST_F(IndexLookup, ReadsMarkersThatStraddleTwoBlocks) {
  constexpr std::size_t BLOCK_WORDS = NLX_BLOCK_SIZE / 2;
  struct straddle {
    const char* what;
    std::vector<unsigned> tail;  // from the last word of the first block on
    query q;
  };
  const straddle cases[] = {
      {"a net marker and its number", {0xFFFE, 7, 40}, {1, 7, 40, 1}},
      {"a zone marker and its number", {0xFFFF, 2, 40}, {2, 2, 40, 1}},
      {"a zone marker above the asked zone", {0xFFFF, 3, 0xFFFF, 2, 40}, {2, 2, 40, 0}},
      {"a net number 0xFFFF, not a zone marker", {0xFFFE, 0xFFFF, 40}, {1, 0xFFFF, 40, 1}},
      {"the node in the first word of the next block", {5, 41}, {1, 1, 41, 1}},
      {"a marker without its number at the end", {0xFFFE}, {1, 0xFFFE, 0, 0}},
  };
  for (const straddle& c : cases) {
    std::vector<unsigned> words = {0xFFFF, 1};
    while (words.size() < BLOCK_WORDS - 1)
      words.push_back(static_cast<unsigned>(1 + words.size() % 30));  // nodes 1 to 30 of net 1
    words.insert(words.end(), c.tail.begin(), c.tail.end());
    for (const bool odd : {false, true}) {
      std::string bytes = le_words(words);
      if (odd)
        bytes += '\x05';
      write_index(bytes);
      const auto z = static_cast<std::uint16_t>(c.q.zone);
      const auto n = static_cast<std::uint16_t>(c.q.net);
      const auto f = static_cast<std::uint16_t>(c.q.node);
      EXPECT_EQ(nodelist_has_node(z, n, f), c.q.listed) << c.what << (odd ? ", odd length" : "");
      EXPECT_EQ(reference_scan(bytes, z, n, f), c.q.listed) << c.what;
    }
  }
}

// Every lookup opens the index afresh: one that another program replaced
// (mknlx renames its new index over the old one) is read as it is now.
TEST_F(IndexLookup, SeesAnIndexReplacedBetweenLookups) {
  write_index(le_words({0xFFFF, 1, 5}));
  EXPECT_EQ(nodelist_has_node(1, 1, 5), 1);
  write_file(dir_.file("NEW.NLX"), le_words({0xFFFF, 1, 6}));
  ASSERT_EQ(std::rename(dir_.file("NEW.NLX").c_str(), dir_.file(NODELIST_NAME).c_str()), 0);
  EXPECT_EQ(nodelist_has_node(1, 1, 5), 0);
  EXPECT_EQ(nodelist_has_node(1, 1, 6), 1);
}

TEST_F(IndexLookup, UsesALowerCaseIndexNameWhenTheDosNameIsAbsent) {
  write_file(dir_.file("nodelist.nlx"), le_words({0xFFFF, 2, 7}));
  EXPECT_EQ(nodelist_has_node(2, 2, 7), 1);
}

// The index is opened afresh for every lookup, so one that vanishes
// between two lookups ends the run at the second.
TEST_F(IndexLookup, AnIndexRemovedBetweenLookupsEndsTheProcess) {
  write_index(le_words({0xFFFF, 1, 5}));
  EXPECT_EXIT(
      {
        // Without a controlling terminal the console is standard output;
        // send that to standard error, where the death test looks.
        setsid();
        dup2(STDERR_FILENO, STDOUT_FILENO);
        if (nodelist_has_node(1, 1, 5) != 1)
          _exit(9);
        unlink(NODELIST_NAME);
        nodelist_has_node(1, 1, 5);
        _exit(8);
      },
      testing::ExitedWithCode(1), "^NODELIST.NLX not in current directory or not openable.\r\n$");
}

// A read error is no verdict: the index is as good as not openable, and
// the run ends there (a directory's descriptor fails every read).
TEST_F(IndexLookup, AReadErrorIsNoVerdict) {
  write_index(le_words({0xFFFF, 1, 5}));
  EXPECT_EXIT(
      {
        setsid();
        dup2(STDERR_FILENO, STDOUT_FILENO);
        nodelist_file.handle = ::open(".", O_RDONLY);
        scan_nodelist_index(1, 1, 7);
        _exit(8);
      },
      testing::ExitedWithCode(1), "^NODELIST.NLX not in current directory or not openable.\r\n$");
}

// --- The built program, as the operator runs it. ---

constexpr char NOT_OPENABLE[] = "NODELIST.NLX not in current directory or not openable.\r\n";

run_result nodechk(const temp_dir& dir, std::vector<std::string> args, bool terminal = true,
                   std::string stdout_path = "") {
  args.insert(args.begin(), NODECHK_PATH);
  run_options options;
  options.cwd = dir.path;
  options.terminal = terminal;
  options.stdout_path = std::move(stdout_path);
  return run_program(args, options);
}

class NodechkProgram : public testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.file(NODELIST_NAME),
               le_words({0xFFFF, 1, 0xFFFE, 2, 3, 0xFFFE, 0, 3, 0xFFFF, 2, 0xFFFE, 250, 1012}));
  }
  temp_dir dir_;
};

TEST_F(NodechkProgram, WithoutAddressesShowsTheUsageWhetherOrNotTheIndexExists) {
  // A program path long enough that the usage line no longer fits the
  // console's own format buffer.
  temp_dir long_path;
  const std::string deep = long_path.file(std::string(240, 'd'));
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  const std::string long_program = deep + "/" + std::string(240, 'n');
  ASSERT_EQ(symlink(NODECHK_PATH, long_program.c_str()), 0);
  ASSERT_GT(long_program.size(), 470U);
  temp_dir empty;
  const struct {
    const temp_dir* dir;
    std::string program;
  } cases[] = {{&dir_, NODECHK_PATH}, {&empty, NODECHK_PATH}, {&dir_, long_program}};
  for (const auto& c : cases) {
    run_options options;
    options.cwd = c.dir->path;
    options.terminal = true;
    const run_result r = run_program({c.program}, options);
    EXPECT_EQ(r.terminal, "Usage: " + c.program +
                              " [fidoaddress [fidoaddress ... ]]\r\n"
                              " where fidoaddress is in the form zone:net/node\r\n")
        << c.program.size();
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(NodechkProgram, AnswersHelpAndVersionAloneOnStandardOutput) {
  run_result r = nodechk(dir_, {"--help"}, false);
  EXPECT_EQ(r.out, std::string("Usage: ") + NODECHK_PATH +
                       " [fidoaddress [fidoaddress ... ]]\n"
                       " where fidoaddress is in the form zone:net/node\n");
  EXPECT_EQ(r.status, 0);
  // On a terminal too they go to standard output, where a pager reads them.
  temp_dir out;
  r = nodechk(dir_, {"--version"}, true, out.file("version"));
  EXPECT_EQ(read_file(out.file("version")), "nodechk " + std::string(GWT_VERSION) + "\n");
  EXPECT_EQ(r.terminal, "");
  EXPECT_EQ(r.status, 0);
  // With anything else on the command line they are addresses like any.
  r = nodechk(dir_, {"--help", "--version"});
  EXPECT_EQ(r.terminal,
            "Checking: 1:0/0.*  In index.\r\n"
            "Checking: 1:0/0.*  In index.\r\n");
  EXPECT_EQ(r.status, 0);
}

// Without a controlling terminal the text goes to standard output, and a
// text that never arrived there is no success.
TEST_F(NodechkProgram, SaysSoWhenStandardOutputCannotBeWrittenAndNeedsNoStandardInput) {
  const std::string verdict = "Checking: 1:2/3.*  In index.\r\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool terminal;
    bool closed_stdin;
    std::string stdout_path;
    bool closed_stdout;
    std::string out;  // what the terminal or standard output shows
    std::string err;
    int status;
  } cases[] = {
      {"standard input closed", {"1:2/3"}, true, true, "", false, verdict, "", 0},
      {"standard input closed, no terminal", {"1:2/3"}, false, true, "", false, verdict, "", 0},
      {"full disk",
       {"1:2/3", "9:9/9"},
       false,
       false,
       "/dev/full",
       false,
       "",
       "nodechk: cannot write to standard output: No space left on device\n",
       1},
      {"closed standard output",
       {"1:2/3"},
       false,
       false,
       "",
       true,
       "",
       "nodechk: cannot write to standard output: Bad file descriptor\n",
       1},
      {"usage text to a full disk",
       {},
       false,
       false,
       "/dev/full",
       false,
       "",
       "nodechk: cannot write to standard output: No space left on device\n",
       1},
      {"--help to a full disk",
       {"--help"},
       true,
       false,
       "/dev/full",
       false,
       "",
       "nodechk: cannot write to standard output: No space left on device\n",
       1},
      {"--version with standard output closed",
       {"--version"},
       false,
       false,
       "",
       true,
       "",
       "nodechk: cannot write to standard output: Bad file descriptor\n",
       1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), NODECHK_PATH);
    temp_dir errors;
    run_options options;
    options.cwd = dir_.path;
    options.terminal = c.terminal;
    options.closed_stdin = c.closed_stdin;
    options.stdout_path = c.stdout_path;
    options.closed_stdout = c.closed_stdout;
    if (c.terminal)
      options.stderr_path = errors.file("stderr");
    const run_result r = run_program(argv, options);
    EXPECT_EQ(c.terminal ? r.terminal : r.out, c.out) << c.what;
    EXPECT_EQ(c.terminal ? read_file(errors.file("stderr")) : r.err, c.err) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
  }
}

TEST_F(NodechkProgram, WritesOneVerdictLinePerAddressInOrder) {
  const run_result r =
      nodechk(dir_, {"1:2/3", "1:2/4@fidonet", "2/3", "3", "1:2/*", "*:1/2", "2:250/1012.5", ""});
  EXPECT_EQ(r.terminal,
            "Checking: 1:2/3.*  In index.\r\n"
            "Checking: 1:2/4.*   does not exist.\r\n"
            "Checking: 1:2/3.*  In index.\r\n"
            "Checking: 1:0/3.*  In index.\r\n"
            "Checking: 1:2/65535.*   does not exist.\r\n"
            "Checking: 65535:65535/65535.*   does not exist.\r\n"
            "Checking: 2:250/1012.*  In index.\r\n"
            "Checking: 1:0/0.*  In index.\r\n");
  EXPECT_EQ(r.status, 2);
}

TEST_F(NodechkProgram, ExitsZeroWhenEveryAddressIsListed) {
  const run_result r = nodechk(dir_, {"1:2/3", "2:250/1012", "1:1/0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.terminal.find("does not exist"), std::string::npos);
}

TEST_F(NodechkProgram, AMissingIndexEndsTheRunOnTheCheckingLine) {
  temp_dir empty;
  const run_result r = nodechk(empty, {"1:2/3", "1:2/4"});
  EXPECT_EQ(r.terminal, std::string("Checking: 1:2/3.*  ") + NOT_OPENABLE);
  EXPECT_EQ(r.status, 1);
}

TEST_F(NodechkProgram, AnIndexThatIsNoRegularFileIsNotOpenableAndNeverBlocks) {
  temp_dir as_directory;
  ASSERT_EQ(mkdir(as_directory.file(NODELIST_NAME).c_str(), 0755), 0);
  temp_dir as_fifo;
  ASSERT_EQ(mkfifo(as_fifo.file(NODELIST_NAME).c_str(), 0644), 0);
  temp_dir unreadable;
  write_file(unreadable.file(NODELIST_NAME), le_words({0xFFFF, 1}));
  chmod(unreadable.file(NODELIST_NAME).c_str(), 0);
  for (const temp_dir* dir : {&as_directory, &as_fifo, &unreadable}) {
    if (dir == &unreadable && geteuid() == 0)
      continue;  // root reads it anyway
    const run_result r = nodechk(*dir, {"1:1/0"});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.terminal, std::string("Checking: 1:1/0.*  ") + NOT_OPENABLE);
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(NodechkProgram, FindsALowerCaseIndexWrittenByAUnixTool) {
  temp_dir unix_dir;
  write_file(unix_dir.file("nodelist.nlx"), le_words({0xFFFF, 3, 0xFFFE, 33, 4}));
  const run_result r = nodechk(unix_dir, {"3:33/4"});
  EXPECT_EQ(r.terminal, "Checking: 3:33/4.*  In index.\r\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(NodechkProgram, RedirectedStandardOutputStaysEmpty) {
  temp_dir out;
  const std::string path = out.file("stdout.txt");
  run_result r = nodechk(dir_, {"1:2/3"}, true, path);
  EXPECT_EQ(r.terminal, "Checking: 1:2/3.*  In index.\r\n");
  EXPECT_EQ(read_file(path), "");

  r = nodechk(dir_, {}, true, path);
  EXPECT_NE(r.terminal.find("Usage: "), std::string::npos);
  EXPECT_EQ(read_file(path), "");
}

TEST_F(NodechkProgram, WithoutAControllingTerminalWritesToStandardOutput) {
  const run_result r = nodechk(dir_, {"1:2/3", "9:9/9"}, false);
  EXPECT_EQ(r.out, "Checking: 1:2/3.*  In index.\r\nChecking: 9:9/9.*   does not exist.\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 2);
}

TEST_F(NodechkProgram, TakesArgumentsOfAnyBytesAndLength) {
  const std::string long_arg = "1:2/3@" + std::string(5000, 'x');
  const std::string odd_bytes = "1:2/3\x01\x1b[2J\xff";
  const run_result r = nodechk(dir_, {long_arg, odd_bytes});
  EXPECT_EQ(r.terminal, "Checking: 1:2/3.*  In index.\r\nChecking: 1:2/3.*  In index.\r\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
