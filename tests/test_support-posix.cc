// The POSIX side of the test support: temporary directories with mkdtemp,
// runs of a tool with fork and exec, under a pseudo-terminal or in a
// session of its own without any terminal.
#include "tests/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

temp_dir::temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/gwt-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path = templ;
}

namespace {

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings)
    out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

void redirect(const std::string& path, int target) {
  if (path.empty())
    return;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    _exit(126);
  dup2(fd, target);
  close(fd);
}

// In the child: change directory and run the tool.  Never returns.
[[noreturn]] void exec_tool(const std::vector<std::string>& argv, const run_options& options) {
  if (options.closed_stdin)
    close(STDIN_FILENO);
  if (options.closed_stdout)
    close(STDOUT_FILENO);
  if (options.memory_limit != 0) {
    const rlimit limit{options.memory_limit, options.memory_limit};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
      _exit(126);
  }
  if (options.file_size_limit >= 0) {
    const auto size = static_cast<rlim_t>(options.file_size_limit);
    const rlimit limit{size, size};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(126);
  }
  // The build tree may lie below a directory that only root may enter (a
  // clone in a private temporary directory), so a run as another user
  // opens the program while still root and executes it by descriptor.
  const int program = options.uid >= 0 ? open(argv[0].c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (options.uid >= 0 &&
      (program < 0 || setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.uid)) != 0 ||
       setuid(static_cast<uid_t>(options.uid)) != 0))
    _exit(126);
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
    _exit(126);
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> env = c_strings(options.env);
  if (program >= 0)
    fexecve(program, args.data(), env.data());
  else
    execve(args[0], args.data(), env.data());
  _exit(127);
}

// Waits for the child, killing it when the deadline has passed.
int wait_for(pid_t pid, int timeout_ms, bool* timed_out) {
  int status = 0;
  for (int waited = 0;; waited += 5) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      break;
    if (waited >= timeout_ms) {
      *timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(5000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

run_result run_without_terminal(const std::vector<std::string>& argv, const run_options& options) {
  run_result result;
  temp_dir capture;
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();  // no controlling terminal from here on
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    redirect(options.stdout_path.empty() ? out_path : options.stdout_path, STDOUT_FILENO);
    if (options.stderr_to_stdout)
      dup2(STDOUT_FILENO, STDERR_FILENO);
    else
      redirect(err_path, STDERR_FILENO);
    exec_tool(argv, options);
  }
  result.status = wait_for(pid, options.timeout_ms, &result.timed_out);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

run_result run_under_terminal(const std::vector<std::string>& argv, const run_options& options) {
  run_result result;
  termios raw{};
  cfmakeraw(&raw);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &raw, &size);
  if (pid < 0)
    throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    redirect(options.stdout_path, STDOUT_FILENO);
    redirect(options.stderr_path, STDERR_FILENO);
    exec_tool(argv, options);
  }
  // Read until every holder of the terminal's other side has closed it:
  // the master then reports EIO.
  char buffer[4096];
  for (int waited = 0; waited < options.timeout_ms;) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, 50);
    if (ready == 0) {
      waited += 50;
      continue;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      result.terminal.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR)
      continue;
    break;
  }
  close(master);
  result.status = wait_for(pid, options.timeout_ms, &result.timed_out);
  return result;
}

}  // namespace

void set_modification_time(const std::string& path, std::int64_t unix_seconds,
                           std::uint32_t nanoseconds) {
  // The access time is left as it is.
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(unix_seconds), static_cast<long>(nanoseconds)}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::runtime_error("cannot set the time of " + path);
}

run_result run_program(const std::vector<std::string>& argv, const run_options& options) {
  return options.terminal ? run_under_terminal(argv, options) : run_without_terminal(argv, options);
}
