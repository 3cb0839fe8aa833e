// Fuzzes the DOS name comparison of the directory search.
//
// The input is a pattern and a name, separated by the first newline.
// Checked, for dos_name_matches:
// - case does not count: the upper-cased and the lower-cased forms of
//   pattern and name give the same answer as the originals;
// - every name matches itself, and "*.*" matches every name;
// - a pattern without wildcards that matches a name matches it still after
//   the case of any of the name's letters is changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "host/dos_dir.h"

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Every letter of the text in the other case.
std::string swapped_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool has_wildcard(std::string_view pattern) {
  return pattern.find_first_of("?*") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view pattern = input.substr(0, newline);
  const std::string_view name =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  const bool matches = dos_name_matches(pattern, name);
  fuzz_check(dos_name_matches(upper(pattern), upper(name)) == matches,
             "upper-cased pattern and name give the same answer");
  fuzz_check(dos_name_matches(lower(pattern), lower(name)) == matches,
             "lower-cased pattern and name give the same answer");
  fuzz_check(dos_name_matches(pattern, swapped_case(name)) == matches,
             "the name's case does not count");

  fuzz_check(dos_name_matches(name, name), "a name matches itself");
  fuzz_check(dos_name_matches(pattern, pattern), "a pattern matches itself as a name");
  fuzz_check(dos_name_matches("*.*", name), "*.* matches every name");

  if (matches && !has_wildcard(pattern)) {
    fuzz_check(dos_name_matches(pattern, upper(name)),
               "a plain match survives an upper-cased name");
    fuzz_check(dos_name_matches(pattern, lower(name)), "a plain match survives a lower-cased name");
    // Only some letters changed: those at positions picked by the pattern's
    // length, so that mixed-case forms are tried too.
    std::string mixed(name);
    for (std::size_t i = pattern.size() % 3; i < mixed.size(); i += 2)
      mixed[i] = swapped_case(mixed.substr(i, 1))[0];
    fuzz_check(dos_name_matches(pattern, mixed), "a plain match survives a mixed-case name");
  }
  return 0;
}
