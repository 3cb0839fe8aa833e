// Fuzzes the spool name munger.
//
// The input is three lines: the UUCP name, remotename and ourname (a NUL
// byte ends a name early; each is cut to 300 characters, more than the
// 254 a UUCP name may have and the 255 of vesk's site name buffers).  Both
// site names must be non-empty.  Checked:
// - the result is "BOGUS", "MUNGE_ER" or a DOS name of at most 255
//   characters: a case digit from [0-9A-V], a rest without a-z, "." and
//   the UUCP name's first character in upper case;
// - "MUNGE_ER" exactly when no site key of length 1 to 8 matches, "BOGUS"
//   exactly when one matches but the prefix is not D., X. or C.;
// - for a UUCP name of at most 254 characters the rest is the name after
//   its prefix and the part it shares with the chosen site name, in upper
//   case, and the case digit counts the lower-case letters of its last
//   five characters;
// - none of the three texts is changed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "vesk/munger.h"

namespace {

constexpr std::size_t NAME_LIMIT = 300;
constexpr std::size_t UUCP_NAME_MAX = 254;  // the longest a spool makes
constexpr std::string_view FILL = "-----------------------";
constexpr std::string_view CASE_DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (is_lower(c))
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The next line of the input, as a C string would hold it.
std::string take_name(std::string_view* input) {
  const std::size_t end = input->find('\n');
  std::string_view line = input->substr(0, end);
  input->remove_prefix(end == std::string_view::npos ? input->size() : end + 1);
  line = line.substr(0, line.find('\0'));
  return std::string(line.substr(0, NAME_LIMIT));
}

// A C string in an allocation of exactly its size, so that a read past
// its terminator is an AddressSanitizer report.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// The site name padded with hyphens and cut to len characters.
std::string site_key(std::string_view site, std::size_t len) {
  return (std::string(site.substr(0, len)) + std::string(FILL)).substr(0, len);
}

// Which site name the munger must choose for the text after the prefix:
// the longest key first, remotename before ourname.  Empty when none.
std::string_view chosen_site(std::string_view t, std::string_view remote, std::string_view ours) {
  for (std::size_t len = 8; len > 0; --len) {
    if (t.substr(0, len) == site_key(remote, len))
      return remote;
    if (t.substr(0, len) == site_key(ours, len))
      return ours;
  }
  return {};
}

bool has_spool_prefix(std::string_view name) {
  if (name.size() < 2 || name[1] != '.')
    return false;
  const char letter = upper(name.substr(0, 1))[0];
  return letter == 'D' || letter == 'X' || letter == 'C';
}

std::string expected_dos_name(std::string_view uucp, std::string_view site) {
  const std::string_view t = uucp.substr(2);
  const std::string_view s = site.substr(0, 7);
  std::size_t common = 0;
  while (common < s.size() && common < t.size() && s[common] == t[common])
    ++common;
  const std::string_view rest = t.substr(common);
  const std::string_view tail = rest.substr(rest.size() < 5 ? 0 : rest.size() - 5);
  unsigned value = 0;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (is_lower(tail[tail.size() - 1 - i]))
      value += 1U << i;
  return CASE_DIGITS[value] + upper(rest) + "." + upper(uucp.substr(0, 1));
}

void check_dos_name_form(std::string_view result, std::string_view uucp) {
  fuzz_check(result.size() < 256, "a DOS name fits 256 bytes");
  fuzz_check(result.size() >= 3, "a DOS name has a case digit, '.' and a letter");
  fuzz_check(CASE_DIGITS.find(result.front()) != std::string_view::npos,
             "the case digit is one of 0-9A-V");
  fuzz_check(result[result.size() - 2] == '.', "the extension follows a '.'");
  fuzz_check(result.back() == upper(uucp.substr(0, 1))[0],
             "the extension is the upper-cased prefix letter");
  for (char c : result)
    fuzz_check(!is_lower(c), "a DOS name has no lower case");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_silence_stderr();  // the no-match warning
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string uucp = take_name(&input);
  const std::string remote = take_name(&input);
  const std::string ours = take_name(&input);
  if (remote.empty() || ours.empty())
    return 0;
  const std::unique_ptr<char[]> uucp_arg = exact_copy(uucp);
  const std::unique_ptr<char[]> remote_arg = exact_copy(remote);
  const std::unique_ptr<char[]> ours_arg = exact_copy(ours);

  const std::string result = TAMBRE_MUNGER(uucp_arg.get(), remote_arg.get(), ours_arg.get());
  fuzz_check(uucp_arg.get() == uucp && remote_arg.get() == remote && ours_arg.get() == ours,
             "the munger changes none of its arguments");

  const std::string_view t = std::string_view(uucp).substr(uucp.size() < 2 ? uucp.size() : 2);
  const std::string_view site = chosen_site(t, remote, ours);
  fuzz_check((result == "MUNGE_ER") == site.empty(), "MUNGE_ER exactly when no site key matches");
  if (site.empty())
    return 0;
  fuzz_check((result == "BOGUS") == !has_spool_prefix(uucp),
             "BOGUS exactly when a key matches but the prefix is not accepted");
  if (result == "BOGUS")
    return 0;
  check_dos_name_form(result, uucp);
  if (uucp.size() <= UUCP_NAME_MAX)
    fuzz_check(result == expected_dos_name(uucp, site),
               "the DOS name is the case digit, the upper-cased rest, '.' and the letter");
  return 0;
}
