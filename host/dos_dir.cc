#include "host/dos_dir.h"

#include "host/ascii.h"
#include "host/native.h"
#include "host/path.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t BASE_WIDTH = 8;
constexpr std::size_t EXT_WIDTH = 3;

// One entry of the directory that can be a normal file.  Its name lies in
// the index's name store, NUL-terminated.
struct dir_entry {
  std::uint32_t name_at;     // offset of the name in names
  std::uint8_t name_length;  // a directory entry's name has at most 255 bytes
  bool regular;              // the directory says it is a regular file
};

// The keys a plain name is looked up by, folded to upper case: an entry's
// whole name, and its short key, the BASE.EXT form of an 8.3 name.  The
// dot stands in the short key even when the extension is empty, so "A.B"
// (base A) and "A.B." (base A.B) keep different keys.  A name with a dot
// is its own short key; only a name without one (ABC, short key ABC.)
// adds a second key.
//
// The keys sit in an open-addressing table of 16-byte slots, four to a
// cache line: the first KEY_BYTES bytes of the key as the directory spells
// it (the entry's name, and the added dot), NUL-padded, and the entry.
// Spool names are 8.3 names of at most 12 characters, so a lookup compares
// the whole key in the slot it hashes to and takes the entry's name from
// there: it touches nothing else, one cache miss.  A longer key is
// compared whole against the entry's name when its first KEY_BYTES bytes
// match.
constexpr std::size_t KEY_BYTES = 12;
constexpr std::uint32_t EMPTY_SLOT = UINT32_MAX;
// The slot's entry number carries in its top bits whether the key is the
// entry's short key made by adding a dot, and whether it is longer than
// KEY_BYTES.
constexpr std::uint32_t DOTTED_KEY = 0x8000'0000;
constexpr std::uint32_t LONG_KEY = 0x4000'0000;
constexpr std::uint32_t ENTRY_BITS = LONG_KEY - 1;

struct key_slot {
  char spelled[KEY_BYTES];
  std::uint32_t entry;  // EMPTY_SLOT, or an entry number, with DOTTED_KEY
};
static_assert(sizeof(key_slot) == 16);

// Besides the table, a small bit set says of each key, by its hash,
// whether it may stand for another name than the one spelled exactly as
// the key: the key of an entry spelled otherwise (with lower case), or the
// short key of a name without a dot.  Two entries with one key are never
// both spelled as the key (a directory holds a name once), so a key shared
// by two entries is marked as well.  Where its bit is clear, a name
// spelled as its key is the name of the one entry with that key or of
// none, and a plain upper-case 8.3 name (the inbound spool's data files)
// is asked of the file system directly, without the table, whose slot
// would be a cache miss.  A spool of DOS names marks nothing: then there
// is no bit set either, and the table is built only when a lookup needs
// it (outbound names, with their lower-case "at").
constexpr std::size_t BITS_PER_KEY = 2;

// The current directory, read once.  Only the first entry of each key is
// in the table, since the first match in directory order is the one DOS
// reports.
struct dir_index {
  bool loaded = false;
  int read_error = 0;  // errno of a failed read of the directory, else 0
  std::vector<char> names;
  std::vector<dir_entry> entries;
  bool table_built = false;
  std::vector<key_slot> slots;        // at most 3/4 of them used
  std::size_t marked_entries = 0;     // entries whose keys are marked
  std::vector<std::uint64_t> shared;  // the bit set, a power of two of bits
};

dir_index directory;

std::string_view entry_name(const dir_entry& e) {
  return {directory.names.data() + e.name_at, e.name_length};
}

// A key, folded, as the table holds and hashes it.
struct folded_key {
  char text[DOS_NAME_SIZE + 1];  // NUL-padded to at least KEY_BYTES
  std::size_t length;
};

// Only the first KEY_BYTES bytes are padded: the hash and the slots read
// no further, and a longer key is compared by its length.
void fold_key(std::string_view name, bool add_dot, folded_key* key) {
  std::size_t n = 0;
  for (const char c : name)
    key->text[n++] = ascii_upper(c);
  if (add_dot)
    key->text[n++] = '.';
  key->length = n;
  if (n < KEY_BYTES)
    std::memset(key->text + n, 0, KEY_BYTES - n);
}

std::uint64_t hash_of(const folded_key& key) {
  std::uint64_t head = 0;
  std::uint32_t tail = 0;
  std::memcpy(&head, key.text, sizeof head);
  std::memcpy(&tail, key.text + sizeof head, sizeof tail);
  return (head ^ (std::uint64_t{tail} << 29)) * 0x9E37'79B9'7F4A'7C15ULL;
}

// The key's home slot among count: the hash's upper half scaled to the
// count, so the table need not be a power of two.
std::size_t slot_of(const folded_key& key, std::size_t count) {
  return static_cast<std::size_t>(((hash_of(key) >> 32) * count) >> 32);
}

// Whether the slot's first KEY_BYTES bytes, folded, are the key's.
bool slot_starts_with(const key_slot& slot, const folded_key& key) {
  if (std::memcmp(slot.spelled, key.text, KEY_BYTES) == 0)
    return true;  // spelled in upper case, as spool names are
  for (std::size_t i = 0; i < KEY_BYTES; ++i)
    if (ascii_upper(slot.spelled[i]) != key.text[i])
      return false;
  return true;
}

// Whether the slot, whose first KEY_BYTES bytes match, holds key.  A key
// longer than that is an entry's whole name (a dotted key has at most 9
// bytes), compared whole.
bool slot_holds(const key_slot& slot, const folded_key& key) {
  if (key.length <= KEY_BYTES)
    return (slot.entry & LONG_KEY) == 0;  // the slot holds a short key whole
  return (slot.entry & LONG_KEY) != 0 &&
         equal_ignoring_case(entry_name(directory.entries[slot.entry & ENTRY_BITS]),
                             std::string_view(key.text, key.length));
}

// The slot where key is, or the empty one where it would go.
key_slot* find_slot(const folded_key& key) {
  const std::size_t count = directory.slots.size();
  for (std::size_t i = slot_of(key, count);; i = i + 1 == count ? 0 : i + 1) {
    key_slot& slot = directory.slots[i];
    if (slot.entry == EMPTY_SLOT)
      return &slot;
    if (slot_starts_with(slot, key) && slot_holds(slot, key))
      return &slot;
  }
}

void build_key_table();

// The slot of the first entry with the key, or nullptr.  The table is
// built on the first lookup that needs it.
const key_slot* look_up(const folded_key& key) {
  if (!directory.table_built) {
    build_key_table();
    directory.table_built = true;
  }
  const key_slot* slot = find_slot(key);
  return slot->entry == EMPTY_SLOT ? nullptr : slot;
}

std::size_t entry_of(const key_slot& slot) {
  return slot.entry & ENTRY_BITS;
}

// The name of the entry whose key of key_length bytes the slot holds,
// NUL-terminated, into out (DOS_NAME_SIZE bytes).
void copy_entry_name(const key_slot& slot, std::size_t key_length, char* out) {
  if (key_length > KEY_BYTES) {
    const std::string_view name = entry_name(directory.entries[entry_of(slot)]);
    std::memcpy(out, name.data(), name.size() + 1);  // with its NUL
    return;
  }
  std::memcpy(out, slot.spelled, KEY_BYTES);
  out[KEY_BYTES] = '\0';
  if ((slot.entry & DOTTED_KEY) != 0)
    out[key_length - 1] = '\0';  // the added dot
}

std::size_t shared_bit(const folded_key& key) {
  return static_cast<std::size_t>(hash_of(key) >> 32) & (directory.shared.size() * 64 - 1);
}

void mark_shared(const folded_key& key) {
  const std::size_t bit = shared_bit(key);
  directory.shared[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

bool may_be_shared(const folded_key& key) {
  if (directory.marked_entries == 0)
    return false;
  const std::size_t bit = shared_bit(key);
  return (directory.shared[bit / 64] >> (bit % 64) & 1U) != 0;
}

void add_key(std::uint32_t entry, bool dotted) {
  const std::string_view name = entry_name(directory.entries[entry]);
  folded_key key;
  fold_key(name, dotted, &key);
  key_slot* slot = find_slot(key);
  if (slot->entry != EMPTY_SLOT)
    return;  // an earlier entry has the key
  std::memset(slot->spelled, 0, KEY_BYTES);
  std::memcpy(slot->spelled, name.data(), std::min(name.size(), KEY_BYTES));
  if (dotted)
    slot->spelled[name.size()] = '.';  // the name has at most 8 bytes
  slot->entry = entry | (dotted ? DOTTED_KEY : 0) | (key.length > KEY_BYTES ? LONG_KEY : 0);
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

bool has_lower_case(std::string_view name) {
  for (const char c : name)
    if (c >= 'a' && c <= 'z')
      return true;
  return false;
}

bool has_dotted_key(std::string_view name);

// Whether an entry's keys go into the bit set: it is not spelled as its
// key, or it has a short key of its own.
bool marks_its_keys(std::string_view name) {
  return has_lower_case(name) || has_dotted_key(name);
}

// Takes one entry of the directory listing into the index.
void take_entry(std::string_view name, bool regular, void* /*context*/) {
  if (name.size() >= DOS_NAME_SIZE || directory.entries.size() > ENTRY_BITS)
    return;  // too long for a find record (a long UTF-8 name on Windows)
  const std::size_t at = directory.names.size();
  directory.names.insert(directory.names.end(), name.begin(), name.end());
  directory.names.push_back('\0');
  directory.entries.push_back(
      dir_entry{static_cast<std::uint32_t>(at), static_cast<std::uint8_t>(name.size()), regular});
  if (marks_its_keys(name))
    ++directory.marked_entries;
}

// A name without a dot that fits 8.3 has a short key of its own: the name
// and a dot.
bool has_dotted_key(std::string_view name) {
  return name.size() <= BASE_WIDTH && name.find('.') == std::string_view::npos;
}

// The slot an entry's whole name hashes to, fetched into the cache ahead
// of its insertion: the slots of a large directory are far apart, and
// waiting for each in turn would cost most of the table's building.
void prefetch_home_slot(std::size_t entry) {
  folded_key key;
  fold_key(entry_name(directory.entries[entry]), false, &key);
  __builtin_prefetch(&directory.slots[slot_of(key, directory.slots.size())], 1);
}

constexpr std::size_t PREFETCH_AHEAD = 16;

void build_key_table() {
  const std::size_t count = directory.entries.size();
  std::size_t keys = count;
  for (const dir_entry& e : directory.entries)
    if (has_dotted_key(entry_name(e)))
      ++keys;
  // At most three quarters of the slots are used, so a probe ends soon.
  const std::size_t size = keys + keys / 3 + 16;
  directory.slots.assign(size, key_slot{{}, EMPTY_SLOT});
  for (std::size_t i = 0; i < count && i < PREFETCH_AHEAD; ++i)
    prefetch_home_slot(i);
  for (std::size_t i = 0; i < count; ++i) {
    if (i + PREFETCH_AHEAD < count)
      prefetch_home_slot(i + PREFETCH_AHEAD);
    const auto entry = static_cast<std::uint32_t>(i);
    add_key(entry, false);
    if (has_dotted_key(entry_name(directory.entries[i])))
      add_key(entry, true);
  }
}

// The bit set, when some entry marks its keys.
void build_shared_bits() {
  if (directory.marked_entries == 0)
    return;
  std::size_t words = 1;
  while (words * 64 < directory.marked_entries * 2 * BITS_PER_KEY)
    words *= 2;
  directory.shared.assign(words, 0);
  for (const dir_entry& e : directory.entries) {
    const std::string_view name = entry_name(e);
    folded_key key;
    if (has_lower_case(name)) {
      fold_key(name, false, &key);
      mark_shared(key);
    }
    if (has_dotted_key(name)) {
      fold_key(name, true, &key);
      mark_shared(key);
    }
  }
}

void load_directory() {
  directory = dir_index{};
  directory.loaded = true;
  directory.read_error = native_list_directory(take_entry, nullptr);
  build_shared_bits();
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

// One pass over the pattern (find_first_of would search the set for each
// character).
bool has_wildcard(std::string_view pattern) {
  for (const char c : pattern)
    if (c == '?' || c == '*')
      return true;
  return false;
}

// The extension a pattern of the form "*.EXT" asks for, EXT of one to
// three characters without wildcards ("*.X", "*.XQT"); empty for any
// other pattern.  Such a pattern matches exactly the names whose part
// after the last "." is EXT without regard to case.
std::string_view extension_only(std::string_view pattern) {
  if (!pattern.starts_with("*.") || pattern.size() < 3 || pattern.size() > 2 + EXT_WIDTH)
    return {};
  const std::string_view ext = pattern.substr(2);
  return ext.find_first_of("?*.") == std::string_view::npos ? ext : std::string_view{};
}

bool has_extension(std::string_view name, std::string_view ext) {
  return name.size() > ext.size() && name[name.size() - ext.size() - 1] == '.' &&
         equal_ignoring_case(name.substr(name.size() - ext.size()), ext);
}

// The first entry, from position start on, that matches and is a file.
bool find_from(std::size_t start, dos_find_record* record) {
  const std::string_view pattern = record->pattern;
  const std::string_view ext = extension_only(pattern);
  for (std::size_t i = start; i < directory.entries.size(); ++i) {
    const dir_entry& e = directory.entries[i];
    const std::string_view name = entry_name(e);
    if (ext.empty() ? !dos_name_matches(pattern, name) : !has_extension(name, ext))
      continue;
    if (record->detail == dos_find_detail::name_only && e.regular) {
      std::memcpy(record->name, name.data(), name.size() + 1);  // with its NUL; see take_entry
      record->size = 0;
      record->next = i + 1;
      return true;
    }
    if (take_if_normal_file(name.data(), record)) {
      record->next = i + 1;
      return true;
    }
  }
  record->next = directory.entries.size();
  return false;
}

// A plain name: the two keys it can match by, looked up in the index (the
// whole name, folded, and its short key, base and extension cut to 8.3).
// The earlier of the two entries is the first match; should it have gone
// since the directory was read, the search goes on in directory order.
bool find_plain(dos_find_record* record) {
  const std::string_view pattern = record->pattern;
  folded_key whole;
  fold_key(pattern, false, &whole);
  const split_name parts = split_at_last_dot(pattern);
  const bool short_name = parts.base.size() <= BASE_WIDTH && parts.ext.size() <= EXT_WIDTH &&
                          parts.base.size() < pattern.size();  // it has a dot
  // An 8.3 name that matches no other key than its own: spelled as its key
  // and no other name to share it, it is the name of the one entry with
  // that key or of none, and in both cases the file system is asked for
  // it as it stands.  The only entries it matches have that key, so no
  // further one follows.
  if (short_name && pattern[0] != '.' &&
      std::memcmp(whole.text, pattern.data(), pattern.size()) == 0 && !may_be_shared(whole)) {
    record->next = directory.entries.size();
    return take_if_normal_file(record->pattern, record);
  }
  const key_slot* first = look_up(whole);
  std::size_t first_length = whole.length;
  if (!short_name) {
    // The short key differs from the whole name: BASE.EXT cut to 8.3.
    folded_key cut;
    fold_key(parts.base.substr(0, BASE_WIDTH), false, &cut);
    cut.text[cut.length++] = '.';
    for (const char c : parts.ext.substr(0, EXT_WIDTH))
      cut.text[cut.length++] = ascii_upper(c);
    const key_slot* other = look_up(cut);
    if (other != nullptr && (first == nullptr || entry_of(*other) < entry_of(*first))) {
      first = other;
      first_length = cut.length;
    }
  }
  if (first != nullptr) {
    char name[DOS_NAME_SIZE];
    copy_entry_name(*first, first_length, name);
    if (take_if_normal_file(name, record)) {
      record->next = entry_of(*first) + 1;
      return true;
    }
    return find_from(entry_of(*first) + 1, record);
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
  if (length == 0 || length >= sizeof record->pattern || !is_bare_name(pattern))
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
