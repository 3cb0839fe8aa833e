// nodeinfo --binkd against Debian's binkd itself: binkd reads the node
// lines made from two networks' lists with the hosts expected, and a
// binkd that polls a node through its generated line delivers the file
// queued for it to another binkd answering as that node on the loopback.
//
// binkd is installed by the Makefile's test packages.  Where it is not
// (a developer's machine without it), the tests are skipped, but not in
// CI, where a missing binkd is a failure.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

std::string binkd_path() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"})
    if (access(path, X_OK) == 0)
      return path;
  return "";
}

#define REQUIRE_BINKD()                                                  \
  const std::string binkd = binkd_path();                                \
  if (binkd.empty()) {                                                   \
    if (std::getenv("CI") != nullptr)                                    \
      FAIL() << "binkd is not installed (the Makefile's test packages)"; \
    GTEST_SKIP() << "binkd is not installed";                            \
  }

run_result nodeinfo(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), NODEINFO_PATH);
  run_options options;
  options.cwd = dir;
  return run_program(args, options);
}

// The node section of binkd -d: each node's address and the rest of its
// line (hosts, passwords, flavour, boxes).
std::map<std::string, std::string> binkd_nodes(const std::string& dump) {
  std::map<std::string, std::string> nodes;
  bool in_nodes = false;
  for (const std::string& line : text_lines(dump)) {
    if (line.starts_with("node ")) {
      in_nodes = true;
    } else if (in_nodes && line.starts_with("    ")) {
      std::istringstream fields(line);
      std::string address;
      std::string rest;
      fields >> address;
      std::getline(fields >> std::ws, rest);
      nodes[address] = rest;
    } else {
      in_nodes = false;
    }
  }
  return nodes;
}

// A binkd configuration for address, with its own directories below dir.
std::string binkd_config(const std::string& dir, const std::string& address,
                         const std::string& more) {
  return "domain fidonet " + dir + "/outb 2\n" + "domain othernet " + dir + "/other 21\n" +
         "address " + address + "\n" +
         "sysname \"Test\"\nsysop \"Test\"\nlocation \"Test\"\nnodeinfo 115200,TCP,BINKP\n"
         "inbound " +
         dir + "/inb\ninbound-nonsecure " + dir + "/inb\nlog " + dir + "/binkd.log\nloglevel 6\n" +
         more;
}

TEST(Binkd, ReadsTheNodeLinesOfEveryNetworkWithTheHostsExpected) {
  REQUIRE_BINKD();
  temp_dir dir;
  // A node of more hosts than a line binkd reads can hold.
  std::string many = ",9,Many,L,S,-,300,IBN";
  std::string many_hosts;
  for (int i = 0; i < 30; ++i) {
    const std::string host =
        "h" + std::to_string(100 + i) + "." + std::string(40, 'x') + ".example";
    many += ",INA:" + host;
    if (i < 18)
      many_hosts += (i == 0 ? "" : ";") + host;
  }
  write_file(dir.file("FIDO.TXT"),
             ";A FidoNet Nodelist for Friday, January 1, 2027\r\n"
             "Zone,2,Z,L,S,-,300,CM\r\n"
             "Host,5020,N,L,S,-,300,CM,IBN:host.example\r\n"
             ",1,Multi,L,S,-,300,CM,INA:a.example,INA:[2001:db8::1],IBN,IBN:b.example:12345\r\n"
             ",2,bbs.example.org,L,S,-,300,CM,IBN:24555\r\n"
             ",3,IPv6_Only,L,S,000-192-0-2-3,300,CM,IBN,INO4\r\n"
             "Pvt,4,Private,L,S,-,300,INA:pvt.example,IBN\r\n"
             "Down,5,Gone,L,S,-,300,IBN:gone.example\r\n"
             "Hold,6,Away,L,S,-,300,IBN:away.example\r\n"
             ",7,Telnet_Only,L,S,-,300,ITN:telnet.example\r\n"
             ",8,Bad_Flag,L,S,-,300,IBN:[2001:db8::a:24554\r\n" +
                 many + "\r\n");
  write_file(dir.file("OTHER.TXT"),
             "Zone,21,Z,L,S,-,300,CM\r\n"
             ",1,Other,L,S,-,300,CM,IBN:other.example:24554\r\n");
  const run_result r =
      nodeinfo(dir.path, {"--binkd", "-l", "FIDO.TXT", "-l", "othernet=OTHER.TXT"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Left out: the Down and Hold nodes; the zone lines, the telnet node
  // and the node whose flag gives no host.
  EXPECT_EQ(r.err,
            "nodeinfo: 2:5020/9@fidonet: 12 of its binkp hosts left out, the last ones: binkd "
            "reads a line of at most 1000 characters\n"
            "nodeinfo: 6 entries left out: 2 Down or Hold, 4 with no binkp host\n");
  write_file(dir.file("nodes.inc"), r.out);
  ASSERT_EQ(mkdir(dir.file("inb").c_str(), 0755), 0);
  // The operator's own line after the include keeps its password.
  write_file(dir.file("binkd.conf"), binkd_config(dir.path, "2:5020/999@fidonet",
                                                  "include " + dir.file("nodes.inc") +
                                                      "\nnode 2:5020/1@fidonet - secret\n"));
  run_options options;
  options.cwd = dir.path;
  const run_result dump = run_program({binkd, "-d", dir.file("binkd.conf")}, options);
  ASSERT_EQ(dump.status, 0) << dump.out << dump.err;
  std::map<std::string, std::string> hosts;
  for (const auto& [address, rest] : binkd_nodes(dump.out))
    hosts[address] = rest.substr(0, rest.find(' '));
  EXPECT_EQ(hosts, (std::map<std::string, std::string>{
                       {"2:5020/0@fidonet", "host.example"},
                       {"2:5020/1@fidonet", "a.example;[2001:db8::1];b.example:12345"},
                       {"2:5020/2@fidonet", "bbs.example.org:24555"},
                       {"2:5020/3@fidonet", "192.0.2.3"},
                       {"2:5020/4@fidonet", "pvt.example"},
                       {"2:5020/9@fidonet", many_hosts},
                       {"21:21/1@othernet", "other.example"},
                   }))
      << r.out << dump.out;
  EXPECT_TRUE(binkd_nodes(dump.out)["2:5020/1@fidonet"].starts_with(
      "a.example;[2001:db8::1];b.example:12345 secret "))
      << dump.out;
}

// A free TCP port of the loopback, as the system hands one out.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0)
    close(fd);
  return port;
}

bool accepts_connections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected =
      fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0)
    close(fd);
  return connected;
}

// A binkd server, in a process group of its own, for as long as this
// lives: the group is ended in every path out of the test.
struct binkd_server {
  pid_t pid = -1;
  binkd_server(const std::string& binkd, const std::string& config, const std::string& log) {
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
      }
      execl(binkd.c_str(), binkd.c_str(), "-s", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid > 0)
      setpgid(pid, pid);
  }
  binkd_server(const binkd_server&) = delete;
  binkd_server& operator=(const binkd_server&) = delete;
  ~binkd_server() {
    if (pid <= 0)
      return;
    kill(-pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        kill(-pid, SIGKILL);  // a session it forked, if any is left
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST(Binkd, APollThroughTheGeneratedLineDeliversTheQueuedFile) {
  REQUIRE_BINKD();
  temp_dir dir;
  const int port = free_port();
  ASSERT_NE(port, 0);
  write_file(dir.file("NODELIST.TXT"),
             ";A FidoNet Nodelist for Friday, January 1, 2027\r\n"
             "Zone,2,Z,L,S,-,300,CM\r\n"
             "Host,5020,N,L,S,-,300,CM\r\n"
             ",1,Answering_Node,L,S,-,300,CM,INA:127.0.0.1,IBN:" +
                 std::to_string(port) + "\r\n");
  const run_result r = nodeinfo(dir.path, {"--binkd", "-l", "NODELIST.TXT", "2:5020/1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "node 2:5020/1@fidonet 127.0.0.1:" + std::to_string(port) + " -\n");
  write_file(dir.file("nodes.inc"), r.out);

  // The node, answering on the loopback; the poller, with the file queued
  // for it in its outbound (net 5020 is 139c in hex).
  for (const char* sub :
       {"/node", "/node/inb", "/node/outb", "/poller", "/poller/inb", "/poller/outb"})
    ASSERT_EQ(mkdir((dir.path + sub).c_str(), 0755), 0);
  write_file(dir.file("node.conf"),
             binkd_config(dir.file("node"), "2:5020/1@fidonet",
                          "iport " + std::to_string(port) + "\nlisten 127.0.0.1\n"));
  write_file(dir.file("poller.conf"),
             binkd_config(dir.file("poller"), "2:5020/999@fidonet",
                          "connect-timeout 10\ninclude " + dir.file("nodes.inc") + "\n"));
  write_file(dir.file("payload.txt"), "a file for 2:5020/1\n");
  write_file(dir.file("poller/outb/139c0001.flo"), dir.file("payload.txt") + "\n");

  binkd_server node(binkd, dir.file("node.conf"), dir.file("node/output"));
  ASSERT_GT(node.pid, 0);
  bool listening = false;
  for (int i = 0; i < 500 && !listening; ++i) {
    listening = accepts_connections(port);
    if (!listening)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(listening) << read_file(dir.file("node/output"));

  run_options options;
  options.cwd = dir.path;
  options.timeout_ms = 60000;
  const run_result poll = run_program({binkd, "-p", dir.file("poller.conf")}, options);
  EXPECT_FALSE(poll.timed_out);
  EXPECT_EQ(poll.status, 0) << poll.out << poll.err;
  EXPECT_EQ(read_file(dir.file("node/inb/payload.txt")), "a file for 2:5020/1\n")
      << read_file(dir.file("poller/binkd.log"));
}

}  // namespace
