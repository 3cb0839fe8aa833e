// nodeinfo on a terminal (a pseudo-terminal): the bytes of the list that
// would be control characters there are shown as '?'; into a pipe they
// pass unchanged.
#include <string>

#include <gtest/gtest.h>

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
  EXPECT_NE(r.terminal.find("binkp host?]0;x:24554"), std::string::npos) << r.terminal;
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

}  // namespace
