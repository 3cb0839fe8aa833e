// nodeinfo on a terminal (a pseudo-terminal): the bytes of the list that
// would be control characters there are shown as '?'; into a pipe they
// pass unchanged.  And what needs POSIX to be made: a limit on memory, a
// FIFO.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "nodeinfo/node_record.h"
#include "tests/test_lists.h"
#include "tests/test_support.h"

namespace {

const std::string HOSTILE_LIST =
    "Zone,2,Z,L,S,-,300\r\n"
    ",1,Evil\x1B[2J_BBS,Caf\xC3\xA9\x9B"
    "1m,Sysop\x07,-,300,IBN:host\x1B]0;x\r\n";

TEST(NodeinfoTerminal, ControlBytesOfTheListAreShownAsQuestionMarks) {
  temp_dir dir;
  write_file(dir.file("LIST.TXT"), HOSTILE_LIST);
  run_options options;
  options.cwd = dir.path;
  options.terminal = true;
  const run_result r = run_program({NODEINFO_PATH, "-l", "LIST.TXT", "2:2/1"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.terminal.find("system    Evil?[2J BBS"), std::string::npos) << r.terminal;
  EXPECT_NE(r.terminal.find("location  Caf\xC3\xA9?1m"), std::string::npos) << r.terminal;
  EXPECT_NE(r.terminal.find("sysop     Sysop?"), std::string::npos) << r.terminal;
  // The flag is shown masked; its value is no host, so none is made of it.
  EXPECT_NE(r.terminal.find("flags     IBN:host?]0;x"), std::string::npos) << r.terminal;
  EXPECT_NE(r.terminal.find("internet  binkp (no host):(no port)"), std::string::npos);
  EXPECT_EQ(r.terminal.find('\x1B'), std::string::npos);

  // JSON on a terminal is all ASCII: every other character escaped.
  const run_result j = run_program({NODEINFO_PATH, "--json", "-l", "LIST.TXT", "2:2/1"}, options);
  EXPECT_NE(j.terminal.find(R"("system":"Evil\u001b[2J BBS","location":"Caf\u00e9\ufffd1m")"),
            std::string::npos)
      << j.terminal;

  options.terminal = false;
  const run_result piped = run_program({NODEINFO_PATH, "-l", "LIST.TXT", "2:2/1"}, options);
  EXPECT_NE(piped.out.find("system    Evil\x1B[2J BBS"), std::string::npos) << piped.out;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

constexpr unsigned long long MEMORY_LIMIT = 128ULL << 20;

// Writes *file as name in dir and frees it (the test's own memory stays
// small), then runs nodeinfo with args there under MEMORY_LIMIT.
run_result run_under_memory_limit(const temp_dir& dir, const std::string& name, std::string* file,
                                  const std::vector<std::string>& args) {
  write_file(dir.file(name), *file);
  file->clear();
  file->shrink_to_fit();
  run_options options;
  options.cwd = dir.path;
  options.memory_limit = MEMORY_LIMIT;
  std::vector<std::string> argv = {NODEINFO_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, options);
}

// A line of millions of fields costs the memory of its text, not more: the
// record keeps only its share of the flags.  (An address space limit and
// the sanitizers' shadow memory do not mix.)
TEST(NodeinfoMemory, ALineOfMillionsOfFieldsFitsInTheMemoryOfItsText) {
  if (ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  std::string list = "Zone,2,Z,L,S,-,300\r\n,1,Many_Fields,L,S,-,300";
  for (int i = 0; i < 6'000'000; ++i)
    list += ",,F,,,";
  list += "\r\n,2,After,L,S,-,300\r\n";
  temp_dir dir;
  const run_result r =
      run_under_memory_limit(dir, "FIELDS.TXT", &list, {"--json", "-l", "FIELDS.TXT", "2:2/*"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t first_end = r.out.find('\n');
  ASSERT_NE(first_end, std::string::npos) << r.out;
  const std::size_t second_end = r.out.find('\n', first_end + 1);
  const nlohmann::json node =
      nlohmann::json::parse(r.out.substr(first_end + 1, second_end - first_end - 1));
  EXPECT_EQ(node["system"], "Many Fields");
  EXPECT_EQ(node["flags"].size(), MAX_KEPT_FLAGS);
  EXPECT_NE(r.out.find("\"system\":\"After\""), std::string::npos);
}

// A list that cannot be mapped within an address space limit is read in
// blocks: answered in the memory of a block, not of the list.  Lines that
// run on from one block into the next are read whole, though each block
// is read over the one before: the Zone line, of 140,000 bytes, and the
// Host line of the node asked, which starts just before a block ends.
TEST(NodeinfoMemory, AListLargerThanTheAddressSpaceIsReadInBlocks) {
  if (ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  constexpr std::size_t BLOCK = std::size_t{128} << 10;  // as nodeinfo reads them
  std::string list = "Zone,2,Z,L,S,-,300";
  while (list.size() < 140'000)
    list += ",XA";
  list += "\r\nHost,5,N,L,S,-,300\r\n";
  const std::string node = ",1,Filler_Node,Somewhere,Sysop,-Unpublished-,300,CM,XA,IBN\r\n";
  while (list.size() < MEMORY_LIMIT + (std::size_t{16} << 20))
    list += node;
  // A comment that brings the Host line to 5 bytes before a block's end.
  const std::size_t comment = (BLOCK - (list.size() + 3 + 5) % BLOCK) % BLOCK;
  list += ";" + std::string(comment, 'c') + "\r\n";
  ASSERT_EQ((list.size() + 5) % BLOCK, 0U);
  list += "Host,6,N,L,S,-,300\r\n,7,Last_Node,L,S,-,300\r\n";
  temp_dir dir;
  const run_result r =
      run_under_memory_limit(dir, "BIG.TXT", &list, {"--json", "-l", "BIG.TXT", "2:6/7"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"system\":\"Last Node\""), std::string::npos) << r.out;
}

#if defined(NODEINFO_ARCHIVES)
// An allocation that fails is a message and status 1, never an abort: a
// list of 200 MiB, packed into a few hundred kilobytes, under a limit.
TEST(NodeinfoMemory, RunningOutOfMemoryIsAMessage) {
  if (ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  std::string big = "Zone,1\r\n";
  while (big.size() < (std::size_t{200} << 20))
    big += ",1,Node,Somewhere,Sysop,1-1-1,9600\r\n";
  temp_dir dir;
  std::string gzipped = packed({{"big", big}}, "gzip");
  big.clear();
  big.shrink_to_fit();
  const run_result r = run_under_memory_limit(dir, "BIG.GZ", &gzipped, {"-l", "BIG.GZ", "1:1/1"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "nodeinfo: out of memory\n");
  EXPECT_TRUE(r.out.empty());

  // A zip that states more than the 256 MiB a list may hold is refused
  // before it is unpacked: the limit's message, whatever memory there is.
  std::string zipped =
      packed({{"NODELIST.002", std::string(std::size_t{1} << 20, '\n'), 257}}, "zip");
  const run_result past =
      run_under_memory_limit(dir, "BIG.ZIP", &zipped, {"-l", "BIG.ZIP", "1:1/1"});
  EXPECT_EQ(past.status, 1) << past.err;
  EXPECT_EQ(past.err, "nodeinfo: BIG.ZIP: NODELIST.002 unpacks to more than 256 MiB\n");
}
#endif

// A FIFO that gives nothing is no nodelist: refused, as mknlx refuses it.
TEST(NodeinfoFifo, AnEmptyFifoHasNoZoneLine) {
  temp_dir dir;
  const std::string fifo = dir.file("FIFO");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer opens the FIFO and closes it at once: the reader sees its end.
  std::thread writer([&fifo] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd >= 0)
      ::close(fd);
  });
  run_options options;
  options.cwd = dir.path;
  const run_result r = run_program({NODEINFO_PATH, "-l", "FIFO", "2:2/1"}, options);
  // Should nodeinfo not have opened it, let the writer go.
  const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (unblock >= 0)
    ::close(unblock);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "nodeinfo: FIFO: no Zone line read; not a nodelist (empty, comments only, binary "
            "data, an index, or packed in a way nodeinfo cannot read)\n");
  EXPECT_TRUE(r.out.empty());
}

}  // namespace
