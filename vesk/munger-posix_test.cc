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

TEST(TambreMunger, WarningShowsControlBytesOfTheUucpNameOnATerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal";
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios mode;
  ASSERT_EQ(tcgetattr(terminal, &mode), 0);
  cfmakeraw(&mode);
  ASSERT_EQ(tcsetattr(terminal, TCSANOW, &mode), 0);

  std::fflush(stderr);
  const int saved_stderr = dup(STDERR_FILENO);
  dup2(terminal, STDERR_FILENO);
  const std::string result = TAMBRE_MUNGER("D.zz\x1b[2J\x07zz", "feedsite", "oursite");
  std::fflush(stderr);
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);

  const std::string expected =
      "**WARNING**  TAMBRE_MUNGER(D.zz?[2J?zz,feedsite,oursite) - NO MATCH FOUND TO MUNGE!";
  EXPECT_EQ(result, "MUNGE_ER");
  EXPECT_EQ(read_terminal(master, expected.size()), expected);
  close(terminal);
  close(master);
}

}  // namespace
