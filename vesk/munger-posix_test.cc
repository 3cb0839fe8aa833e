// The munger's warning on a terminal: a pseudo-terminal stands in for it.
#include "vesk/munger.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// Reads what the pseudo-terminal master gets until want bytes are in or
// nothing more comes.
std::string read_terminal(int master, std::size_t want) {
  std::string got;
  char buf[256];
  while (got.size() < want) {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0)
      break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0)
      break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// Munges a name of control bytes with a pseudo-terminal as standard error
// and checks the warning that reaches the terminal: 0 when it is right,
// else 1, with what came written on the real standard error.
int warning_on_terminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    return 1;
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios mode;
  if (terminal < 0 || tcgetattr(terminal, &mode) != 0)
    return 1;
  cfmakeraw(&mode);
  if (tcsetattr(terminal, TCSANOW, &mode) != 0)
    return 1;

  std::fflush(stderr);
  const int saved_stderr = dup(STDERR_FILENO);
  dup2(terminal, STDERR_FILENO);
  const std::string result = TAMBRE_MUNGER("D.zz\x1b[2J\x07zz", "feedsite", "oursite");
  std::fflush(stderr);
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);

  const std::string expected =
      "**WARNING**  TAMBRE_MUNGER(D.zz?[2J?zz,feedsite,oursite) - NO MATCH FOUND TO MUNGE!";
  const std::string shown = read_terminal(master, expected.size());
  close(terminal);
  close(master);
  if (result == "MUNGE_ER" && shown == expected)
    return 0;
  std::fprintf(stderr, "result %s, on the terminal: %s\n", result.c_str(), shown.c_str());
  return 1;
}

// Whether standard error is a terminal is asked once in a process, and an
// earlier test of this one may have asked already: the check runs in a
// program started afresh (the threadsafe death-test style runs this test
// again in a new process).
TEST(TambreMunger, WarningShowsControlBytesOfTheUucpNameOnATerminal) {
  const int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0)
    GTEST_SKIP() << "no pseudo-terminal";
  close(probe);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(warning_on_terminal()), testing::ExitedWithCode(0), "");
}

}  // namespace
