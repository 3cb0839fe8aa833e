// The Windows side of the test support: temporary directories in the
// user's temporary folder, and runs of a built tool with CreateProcess,
// standard output and error redirected to files, standard input from NUL
// and no console, so that console text goes to standard output as it does
// for a program started by a service.  Terminal runs are POSIX-only.
#include "tests/test_support.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
  return out;
}

// One argument quoted as the C run time's argument parser reads it back:
// backslashes double only before a quote.
void append_argument(std::wstring* line, const std::wstring& arg) {
  if (!line->empty())
    *line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    *line += arg;
    return;
  }
  *line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      line->append(backslashes * 2 + 1, L'\\');
    else
      line->append(backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(backslashes * 2, L'\\');
  *line += L'"';
}

// The environment block: the given variables, and from ours SystemRoot,
// without which some of Windows' own libraries do not load, and Wine's
// WINEDEBUG, without which Wine would write its own notes into the
// tool's standard error.
std::wstring environment_block(const std::vector<std::string>& env) {
  std::vector<std::wstring> vars;
  vars.reserve(env.size() + 2);
  for (const std::string& v : env)
    vars.push_back(wide(v));
  for (const wchar_t* name : {L"SystemRoot", L"WINEDEBUG"}) {
    const std::wstring prefix = std::wstring(name) + L"=";
    const bool given = std::any_of(vars.begin(), vars.end(), [&prefix](const std::wstring& v) {
      return _wcsnicmp(v.c_str(), prefix.c_str(), prefix.size()) == 0;
    });
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    if (!given && length > 0 && length < MAX_PATH)
      vars.push_back(prefix + value);
  }
  std::sort(vars.begin(), vars.end(), [](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  });
  std::wstring block;
  for (const std::wstring& v : vars) {
    block += v;
    block += L'\0';
  }
  block += L'\0';
  if (vars.empty())
    block += L'\0';
  return block;
}

HANDLE inheritable_file(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE h = CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot open " + path);
  return h;
}

}  // namespace

temp_dir::temp_dir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("gwt-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

void set_modification_time(const std::string& path, std::int64_t unix_seconds,
                           std::uint32_t nanoseconds) {
  // FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC.
  constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
  constexpr std::int64_t SECONDS_1601_TO_1970 = 11'644'473'600;
  const auto ticks = static_cast<std::uint64_t>(
      (unix_seconds + SECONDS_1601_TO_1970) * TICKS_PER_SECOND + nanoseconds / 100);
  const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  HANDLE h = CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool set = h != INVALID_HANDLE_VALUE && SetFileTime(h, nullptr, nullptr, &written) != 0;
  if (h != INVALID_HANDLE_VALUE)
    CloseHandle(h);
  if (!set)
    throw std::runtime_error("cannot set the time of " + path);
}

run_result run_program(const std::vector<std::string>& argv, const run_options& options) {
  if (options.terminal)
    throw std::runtime_error("terminal runs are POSIX-only");
  run_result result;
  temp_dir capture;
  const std::string out_path =
      options.stdout_path.empty() ? capture.file("stdout") : options.stdout_path;
  const std::string err_path = capture.file("stderr");
  const HANDLE in = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = inheritable_file(out_path, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err =
      options.stderr_to_stdout ? out : inheritable_file(err_path, GENERIC_WRITE, CREATE_ALWAYS);

  std::wstring command_line;
  for (const std::string& arg : argv)
    append_argument(&command_line, wide(arg));
  std::wstring block = environment_block(options.env);
  const std::wstring cwd = wide(options.cwd);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.closed_stdin ? nullptr : in;
  startup.hStdOutput = options.closed_stdout ? nullptr : out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // No console: like a process without a controlling terminal on POSIX.
  // Wine, just started, now and then refuses a start for a moment
  // (ERROR_INTERNAL_ERROR while its services come up), so a refused start
  // is tried again a few times.
  BOOL started = FALSE;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 10 && started == 0; ++attempt) {
    if (attempt > 0)
      Sleep(200);
    started = CreateProcessW(wide(argv[0]).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, block.data(),
                             cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
    start_error = GetLastError();
  }
  CloseHandle(in);
  CloseHandle(out);
  if (err != out)
    CloseHandle(err);
  if (started == 0)
    throw std::runtime_error("cannot start " + argv[0] + ": error " + std::to_string(start_error));
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeout_ms)) !=
      WAIT_OBJECT_0) {
    result.timed_out = true;
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.status = static_cast<int>(code);
  }
  CloseHandle(process.hProcess);
  if (options.stdout_path.empty())
    result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}
