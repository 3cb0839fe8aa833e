#include "host/dos_dir.h"

#include "host/ascii.h"
#include "host/native.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t BASE_WIDTH = 8;
constexpr std::size_t EXT_WIDTH = 3;

// One entry of the directory that can be a normal file.
struct dir_entry {
  std::string name;
  std::string folded;     // the whole name in upper case
  std::string short_key;  // upper-case BASE.EXT when the name is 8.3, else empty
  bool regular;           // the directory says it is a regular file
};

// The current directory, read once and indexed by the two keys a plain
// name can match by.  Only the first entry of each key counts, since the
// first match in directory order is the one DOS reports.
struct dir_index {
  bool loaded = false;
  int read_error = 0;  // errno of a failed read of the directory, else 0
  std::vector<dir_entry> entries;
  std::unordered_map<std::string_view, std::size_t> by_folded;
  std::unordered_map<std::string_view, std::size_t> by_short_key;
};

dir_index directory;

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = ascii_upper(c);
  return out;
}

struct split_name {
  std::string_view base;
  std::string_view ext;
};

split_name split_at_last_dot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// The upper-case BASE.EXT form of a name's two parts.  The dot stands even
// when the extension is empty, so that "A.B" (base A) and "A.B." (base
// A.B) keep different keys.
std::string short_key(split_name parts) {
  std::string key = folded(parts.base);
  key += '.';
  key += folded(parts.ext);
  return key;
}

// One 8.3 field: the pattern field, cut to its width, against the name's
// field.  "?" matches any character or the end of the name's field (as it
// matched DOS's blank padding), "*" the rest of the field; every other
// character, a blank too, matches only itself.
bool field_matches(std::string_view pattern, std::string_view name, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    const bool pattern_ended = i >= pattern.size();
    const char p = pattern_ended ? '\0' : pattern[i];
    if (p == '*')
      return true;
    if (i >= name.size()) {
      if (pattern_ended || p == '?')
        continue;
      return false;
    }
    if (pattern_ended || (p != '?' && ascii_upper(p) != ascii_upper(name[i])))
      return false;
  }
  return name.size() <= width;
}

// Takes one entry of the directory listing into the index.
void take_entry(std::string_view name, bool regular, void* /*context*/) {
  if (name.size() >= DOS_NAME_SIZE)
    return;  // too long for a find record (a long UTF-8 name on Windows)
  dir_entry e;
  e.regular = regular;
  e.name = name;
  e.folded = folded(e.name);
  const split_name parts = split_at_last_dot(e.name);
  if (parts.base.size() <= BASE_WIDTH && parts.ext.size() <= EXT_WIDTH)
    e.short_key = short_key(parts);
  directory.entries.push_back(std::move(e));
}

void load_directory() {
  directory = dir_index{};
  directory.loaded = true;
  directory.read_error = native_list_directory(take_entry, nullptr);
  // The keys are views into the entries, so they are taken only once the
  // entries no longer move.
  const std::size_t count = directory.entries.size();
  directory.by_folded.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const dir_entry& e = directory.entries[i];
    directory.by_folded.try_emplace(e.folded, i);
    // Mostly the short key is the folded name itself (an 8.3 name with an
    // extension), which by_folded holds already; only the others go here.
    if (!e.short_key.empty() && e.short_key != e.folded)
      directory.by_short_key.try_emplace(e.short_key, i);
  }
}

// Fills the record from a name when it is, right now, a regular file.
bool take_if_normal_file(const char* name, dos_find_record* record) {
  std::uint64_t size = 0;
  if (!native_normal_file(name, &size))
    return false;
  const std::size_t length = std::strlen(name);
  if (length >= sizeof record->name)
    return false;
  std::memcpy(record->name, name, length + 1);
  record->size = size;
  return true;
}

bool has_wildcard(std::string_view pattern) {
  return pattern.find_first_of("?*") != std::string_view::npos;
}

// The first entry, from position start on, that matches and is a file.
bool find_from(std::size_t start, dos_find_record* record) {
  const std::string_view pattern = record->pattern;
  for (std::size_t i = start; i < directory.entries.size(); ++i) {
    const dir_entry& e = directory.entries[i];
    if (!dos_name_matches(pattern, e.name))
      continue;
    if (record->detail == dos_find_detail::name_only && e.regular) {
      std::memcpy(record->name, e.name.c_str(),
                  e.name.size() + 1);  // shorter than DOS_NAME_SIZE: see take_entry
      record->size = 0;
      record->next = i + 1;
      return true;
    }
    if (take_if_normal_file(e.name.c_str(), record)) {
      record->next = i + 1;
      return true;
    }
  }
  record->next = directory.entries.size();
  return false;
}

std::size_t index_of(const std::unordered_map<std::string_view, std::size_t>& map,
                     const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? SIZE_MAX : it->second;
}

// A plain name: the two keys it can match by, looked up in the index.  The
// earlier of the two entries is the first match; should it have gone since
// the directory was read, the search goes on in directory order.
bool find_plain(dos_find_record* record) {
  const std::string_view pattern = record->pattern;
  const split_name parts = split_at_last_dot(pattern);
  const std::string whole = folded(pattern);
  const std::string key =
      short_key({parts.base.substr(0, BASE_WIDTH), parts.ext.substr(0, EXT_WIDTH)});
  const std::size_t a = index_of(directory.by_folded, whole);
  // The first entry whose short key is key: one whose folded name is key
  // (its short key is then key too), or one of the few kept apart in
  // by_short_key.
  std::size_t b = directory.by_short_key.empty() ? SIZE_MAX : index_of(directory.by_short_key, key);
  if (key != whole) {
    const std::size_t c = index_of(directory.by_folded, key);
    b = c < b ? c : b;
  }
  const std::size_t first = a < b ? a : b;
  if (first != SIZE_MAX) {
    if (take_if_normal_file(directory.entries[first].name.c_str(), record)) {
      record->next = first + 1;
      return true;
    }
    return find_from(first + 1, record);
  }
  // A file that arrived after the directory was read is found by its
  // exact name.
  record->next = directory.entries.size();
  return pattern[0] != '.' && take_if_normal_file(record->pattern, record);
}

}  // namespace

bool dos_name_matches(std::string_view pattern, std::string_view name) {
  if (equal_ignoring_case(pattern, name))
    return true;
  const split_name p = split_at_last_dot(pattern);
  const split_name n = split_at_last_dot(name);
  return field_matches(p.base, n.base, BASE_WIDTH) && field_matches(p.ext, n.ext, EXT_WIDTH);
}

bool dos_find_first(const char* pattern, dos_find_record* record, dos_find_detail detail) {
  record->detail = detail;
  record->name[0] = '\0';
  record->size = 0;
  record->pattern[0] = '\0';
  record->next = 0;
  const std::size_t length = std::strlen(pattern);
  if (length == 0 || length >= sizeof record->pattern || std::strchr(pattern, '/') != nullptr)
    return false;
  std::memcpy(record->pattern, pattern, length + 1);
  if (!directory.loaded)
    load_directory();
  if (has_wildcard(pattern))
    return find_from(0, record);
  return find_plain(record);
}

bool dos_find_next(dos_find_record* record) {
  if (record->pattern[0] == '\0' || !directory.loaded)
    return false;
  return find_from(record->next, record);
}

const char* dos_dir_read() {
  if (!directory.loaded)
    load_directory();
  return directory.read_error == 0 ? nullptr : std::strerror(directory.read_error);
}

void dos_dir_forget() {
  directory = dir_index{};
}
