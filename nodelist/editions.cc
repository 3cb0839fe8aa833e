#include "nodelist/editions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "host/ascii.h"
#include "host/dir_list.h"
#include "host/file_identity.h"
#include "host/mapped_file.h"
#include "host/path.h"
#include "host/text.h"
#include "nodelist/archive.h"
#include "nodelist/nodediff.h"
#include "nodelist/refusal.h"

load_result load_list_file(const std::string& path, std::string_view program, loaded_list* list,
                           std::string* error) {
  list->file->limit = MAX_LIST_BYTES;
  if (!map_file(path.c_str(), list->file.get(), error))
    return load_result::failed;
  if (!looks_packed(list->file->bytes))
    return load_result::ok;
  list->packed = true;
  list->unpacked.assign(list->file->bytes);
  switch (unpack_list(path, program, &list->unpacked, error)) {
    case unpack_result::text:
    case unpack_result::unpacked:
      return load_result::ok;
    case unpack_result::unreadable:
      return load_result::unreadable;
    case unpack_result::failed:
      return load_result::failed;
  }
  return load_result::failed;
}

void unload_list(loaded_list* list) {
  list->file = std::make_unique<mapped_file>();
  // Moving an empty string in would keep the old one's buffer.
  std::string().swap(list->unpacked);
  list->packed = false;
}

base_name split_base(std::string_view base) {
  const std::size_t cut = path_directory_length(base);
  return base_name{std::string(base.substr(0, cut)), std::string(base.substr(cut))};
}

namespace {

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The start of a file read for its first lines: a nodelist's first line
// is under a hundred bytes, and a nodediff's first command comes a line or
// two after it.
constexpr std::size_t START_BYTES = 4096;

// Reads what the first lines of a text say, from the text or its start
// (whole: the start is the whole text): its first line and date, for a
// nodediff the first line of its result, and whether its lines end in CR
// alone.  False when a start does not tell: its first line runs on past
// it (no LF in it: lines that end in CR alone, say), or a nodediff's first
// commands do.
bool read_first_lines(edition_file* f, std::string_view text, bool whole) {
  const std::size_t line_feed = text.find('\n');
  if (line_feed == std::string_view::npos && !whole)
    return false;
  // The text holds its first LF: all that tells the line ends.
  if (lines_end_in_cr_alone({text})) {
    // One line to the end of the file: no first line to read a date
    // from.  An edition or a diff when what comes before its first CR is
    // a dated first line; other bytes (binary data) are no edition.
    f->cr_alone = read_edition_header(text.substr(0, text.find('\r'))).dated;
    return true;
  }
  const std::size_t whole_lines = whole ? text.size() : text.rfind('\n') + 1;
  if (!nodediff_result_first_line_from_start(text.substr(0, whole_lines), &f->result_first) &&
      !whole)
    return false;
  f->first = first_line(before_ctrl_z(text));
  f->header = read_edition_header(f->first);
  f->result = read_edition_header(f->result_first);
  return true;
}

// Reads the start of a plain file, up to START_BYTES, into *start; *whole
// when that is all of it.  False, with *error set as load_list_file sets
// it, when the file cannot be opened or read or is larger than a list
// may be.
bool read_start(const std::string& path, std::string* start, bool* whole, std::string* error) {
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(
      open_regular_file(path.c_str(), error), &std::fclose);
  if (file == nullptr)
    return false;
  // Unbuffered: one read for the start, and the seek to the end reads
  // nothing.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  start->resize(START_BYTES);
  start->resize(std::fread(start->data(), 1, START_BYTES, file.get()));
  if (std::ferror(file.get()) != 0) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  *whole = start->size() < START_BYTES;
  if (!*whole && std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0 && static_cast<unsigned long>(size) > MAX_LIST_BYTES) {
      *error = path + ": more than " + std::to_string(MAX_LIST_BYTES >> 20) + " MiB";
      return false;
    }
  }
  return true;
}

// Loads a file found beside a base name, its text whole; false, with
// *error set, when a plain file cannot be read (a packed one that cannot be
// is marked unreadable).
bool load_found_file(edition_file* f, std::string_view program, std::string* error) {
  switch (load_list_file(f->path, program, &f->list, &f->error)) {
    case load_result::ok:
      break;
    case load_result::unreadable:
      f->unreadable = true;
      break;
    case load_result::failed:
      // A damaged archive is passed over like an ARJ one, when its
      // unpacked copy lies beside it; a file that cannot be read is not.
      if (!f->list.packed) {
        *error = f->error;
        return false;
      }
      f->unreadable = true;
      break;
  }
  f->packed = f->list.packed;
  if (f->unreadable)
    unload_list(&f->list);
  return true;
}

}  // namespace

bool is_edition_extension(std::string_view ext) {
  return ext.size() == 3 && (is_digit(ext[0]) || is_letter(ext[0])) && is_digit(ext[1]) &&
         is_digit(ext[2]);
}

bool is_edition_name(std::string_view name, std::string_view stem) {
  return name.size() == stem.size() + 4 && equal_ignoring_case(name.substr(0, stem.size()), stem) &&
         name[stem.size()] == '.' && is_edition_extension(name.substr(stem.size() + 1));
}

std::string day_extension(int day_number) {
  const char ext[4] = {static_cast<char>('0' + day_number / 100 % 10),
                       static_cast<char>('0' + day_number / 10 % 10),
                       static_cast<char>('0' + day_number % 10), '\0'};
  return ext;
}

bool find_edition_files(const base_name& base, keep_texts keep, std::string_view program,
                        std::vector<edition_file>* files, std::string* error) {
  std::size_t newest = 0;  // with keep_texts::newest: the one in memory, if any
  bool have_newest = false;
  std::vector<std::string> names;
  if (!list_directory(base.dir, &names, error))
    return false;
  // Sorted, so that nothing a run does depends on the directory's order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!is_edition_name(name, base.stem))
      continue;
    edition_file f;
    f.path = base.dir + name;
    f.ext = name.substr(name.size() - 3);
    if (kind_of_path(f.path.c_str()) != path_kind::regular)
      continue;
    if (!modification_time(f.path.c_str(), &f.modified))
      f.modified = 0;
    // Of a plain file only the start is read, and all of it only when the
    // start does not tell; a packed one is unpacked.
    std::string start;
    bool whole = false;
    if (!read_start(f.path, &start, &whole, error))
      return false;
    if (looks_packed(start) || !read_first_lines(&f, start, whole)) {
      if (!load_found_file(&f, program, error))
        return false;
      if (!f.unreadable)
        read_first_lines(&f, f.list.text(), true);
    }
    if (keep == keep_texts::none) {
      unload_list(&f.list);
    } else if ((keep == keep_texts::newest || keep == keep_texts::newest_as_read) &&
               !f.unreadable) {
      if (f.header.dated &&
          (!have_newest || published_after(&f.header, &(*files)[newest].header))) {
        if (have_newest)
          unload_list(&(*files)[newest].list);
        newest = files->size();
        have_newest = true;
      } else {
        unload_list(&f.list);
      }
    }
    files->push_back(std::move(f));
  }
  // The texts kept, whole, where only the start of a plain file was read.
  for (std::size_t i = 0; i < files->size(); ++i) {
    edition_file* f = &(*files)[i];
    const bool kept =
        keep == keep_texts::all || (keep == keep_texts::newest && have_newest && i == newest);
    if (kept && !f->unreadable && !f->packed && f->list.text().empty()) {
      unload_list(&f->list);
      if (!load_found_file(f, program, error))
        return false;
    }
  }
  return true;
}

namespace {

// A packed file that cannot be read stops the run, unless a readable
// file of the same day (the same last two digits) stands beside it that is
// at least as new: it has been unpacked already.  An older one is another
// day's file (April's NODEDIFF.102 beside this week's NODEDIFF.J02), and
// this week's would be passed over.  arj and unzip give the file they
// unpack the time stored in the archive, a few days before the archive
// reached the gateway, so "as new" allows UNPACKED_SLACK; two days of the
// same last two digits lie at least 65 days apart (day 360 and day 060).
constexpr long long UNPACKED_SLACK = 30LL * 24 * 60 * 60;

}  // namespace

bool unreadable_files_unpacked(const std::vector<edition_file>& files, std::string* error) {
  for (const edition_file& f : files) {
    if (!f.unreadable)
      continue;
    bool unpacked = false;
    for (const edition_file& other : files)
      unpacked = unpacked || (!other.unreadable && other.header.dated &&
                              other.ext.substr(1) == f.ext.substr(1) &&
                              other.modified + UNPACKED_SLACK >= f.modified);
    if (!unpacked) {
      *error = f.error;
      return false;
    }
  }
  return true;
}

namespace {

bool same_date(const edition_header* a, const edition_header* b) {
  return !published_after(a, b) && !published_after(b, a);
}

}  // namespace

namespace {

// Of two or more editions of the newest date whose first lines differ
// (an edition reissued), the one that a nodediff beside diff_base
// continues from: its first line is that edition's.  nullptr when no diff
// continues from any of them, or diffs continue from more than one.
// *diff_path names the diff.
edition_file* edition_a_diff_continues(const std::vector<edition_file*>& candidates,
                                       const base_name& diff_base, std::string_view program,
                                       std::string* diff_path) {
  std::vector<edition_file> diffs;
  std::string unread;  // a directory that cannot be read decides nothing
  if (!find_edition_files(diff_base, keep_texts::none, program, &diffs, &unread))
    return nullptr;
  edition_file* continued = nullptr;
  for (const edition_file& d : diffs) {
    if (d.unreadable || !d.header.dated)
      continue;
    for (edition_file* e : candidates) {
      if (d.first != e->first)
        continue;
      if (continued != nullptr && continued->first != e->first)
        return nullptr;  // diffs continue from two of them
      if (continued == nullptr)
        *diff_path = d.path;
      continued = continued != nullptr ? continued : e;
    }
  }
  return continued;
}

}  // namespace

edition_file* newest_edition(std::vector<edition_file>* files, std::string_view program,
                             std::vector<std::string>* notes, bool* warned,
                             const base_name* diff_base) {
  edition_file* newest = nullptr;
  for (edition_file& f : *files) {
    if (f.unreadable)
      continue;
    if (!f.header.dated) {
      notes->push_back((f.cr_alone ? cr_alone_message(f.path, program)
                                   : f.path + ": no publication date in its first line") +
                       "; not taken as an edition");
      *warned = true;
      continue;
    }
    if (newest == nullptr || published_after(&f.header, &newest->header))
      newest = &f;
  }
  if (newest == nullptr)
    return nullptr;
  // Two editions of one date that differ: one was reissued, or made by
  // hand.  The one that a nodediff on hand continues from is the one the
  // network went on from; without such a diff, which one is right is for
  // the operator to say.
  std::vector<edition_file*> rivals;  // the newest first, in name order
  for (edition_file& f : *files)
    if (&f == newest || (!f.unreadable && f.header.dated && same_date(&f.header, &newest->header) &&
                         f.first != newest->first))
      rivals.push_back(&f);
  if (rivals.size() < 2)
    return newest;
  std::string diff;
  edition_file* continued =
      diff_base != nullptr ? edition_a_diff_continues(rivals, *diff_base, program, &diff) : nullptr;
  if (continued != nullptr) {
    std::string others;
    for (const edition_file* f : rivals)
      if (f->first != continued->first)
        others += (others.empty() ? "" : ", ") + f->path;
    notes->push_back(continued->path + " and " + others + " are both editions of " +
                     publication_date(&continued->header) + ", but their first lines differ; " +
                     continued->path + " is taken: " + diff + " continues from it");
    return continued;
  }
  for (const edition_file* f : rivals)
    if (f != newest) {
      notes->push_back(newest->path + " and " + f->path + " are both editions of " +
                       publication_date(&f->header) + ", but their first lines differ; " +
                       newest->path + " is taken: remove the one that is wrong");
      *warned = true;
    }
  return newest;
}

namespace {

bool find_newest(std::string_view base_path, keep_texts keep, std::string_view program,
                 edition_file* newest, std::vector<std::string>* notes, bool* warned,
                 std::string* error, const base_name* diff_base) {
  const base_name base = split_base(base_path);
  std::vector<edition_file> editions;
  if (!find_edition_files(base, keep, program, &editions, error) ||
      !unreadable_files_unpacked(editions, error))
    return false;
  edition_file* found = newest_edition(&editions, program, notes, warned, diff_base);
  if (found == nullptr) {
    *error = std::string(base_path) + ": no such file, and no edition " + base.stem + ".nnn or " +
             base.stem + ".Znn with a dated first line beside it";
    return false;
  }
  // The text kept is the first of the newest date in name order: another
  // one that a diff continues from is loaded now.
  if (found->list.text().empty() &&
      load_list_file(found->path, program, &found->list, error) != load_result::ok)
    return false;
  *newest = std::move(*found);
  return true;
}

}  // namespace

bool find_newest_edition(std::string_view base_path, std::string_view program, edition_file* newest,
                         std::vector<std::string>* notes, bool* warned, std::string* error,
                         const base_name* diff_base) {
  return find_newest(base_path, keep_texts::newest, program, newest, notes, warned, error,
                     diff_base);
}

bool find_newest_edition_file(std::string_view base_path, std::string_view program,
                              edition_file* newest, std::vector<std::string>* notes, bool* warned,
                              std::string* error, const base_name* diff_base) {
  return find_newest(base_path, keep_texts::newest_as_read, program, newest, notes, warned, error,
                     diff_base);
}

std::string edition_list_of(std::string_view path) {
  const base_name b = split_base(path);
  if (b.stem.size() < 5 || b.stem[b.stem.size() - 4] != '.' ||
      !is_edition_extension(std::string_view(b.stem).substr(b.stem.size() - 3)))
    return "";
  std::string list = b.dir;
  for (char c : std::string_view(b.stem).substr(0, b.stem.size() - 4))
    list += ascii_upper(c);
  return list;
}

namespace {

// The list that a base name stands for, spelt as edition_list_of spells it.
std::string base_list_of(std::string_view base) {
  const base_name b = split_base(base);
  std::string list = b.dir;
  for (char c : b.stem)
    list += ascii_upper(c);
  return list;
}

// The list whose index a file name is: "dir/NODELIST" for
// "dir/nodelist.nlx"; "" for other names.
std::string index_list_of(std::string_view path) {
  const base_name b = split_base(path);
  if (b.stem.size() < 5 ||
      !equal_ignoring_case(std::string_view(b.stem).substr(b.stem.size() - 4), ".NLX"))
    return "";
  return base_list_of(std::string_view(path).substr(0, path.size() - 4));
}

// True when two lists (as edition_list_of spells them) are one: the same
// name in the same directory, however each path reaches it.
bool same_list(const std::string& list_a, const std::string& list_b) {
  if (list_a.empty() || list_b.empty())
    return false;
  const base_name name_a = split_base(list_a);
  const base_name name_b = split_base(list_b);
  if (name_a.stem != name_b.stem)
    return false;
  if (name_a.dir == name_b.dir)
    return true;
  const std::string dir_a = name_a.dir.empty() ? "." : name_a.dir;
  const std::string dir_b = name_b.dir.empty() ? "." : name_b.dir;
  return same_file(dir_a.c_str(), dir_b.c_str());
}

// The list a LIST of the command line belongs to: a base name's own, an
// edition's; "" for other files.
std::string list_of(const char* list, bool is_base) {
  return is_base ? base_list_of(list) : edition_list_of(list);
}

}  // namespace

bool editions_of_one_list(std::string_view a, std::string_view b) {
  return same_list(edition_list_of(a), edition_list_of(b));
}

bool names_edition_of(std::string_view path, std::string_view base) {
  return same_list(edition_list_of(path), base_list_of(base));
}

void group_lists(const std::vector<const char*>& lists, const std::vector<bool>& is_base,
                 std::vector<bool>* left_out, std::vector<std::string>* as_base,
                 std::vector<std::string>* notes) {
  const std::size_t n = lists.size();
  left_out->assign(n, false);
  as_base->assign(n, std::string());
  const auto note = [&](std::size_t i, const std::string& why) {
    (*left_out)[i] = true;
    notes->push_back(std::string(lists[i]) + ": " + why);
  };
  // A list named twice: the same file, or the same base name.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < i && !(*left_out)[i]; ++j)
      if (!(*left_out)[j] && is_base[i] == is_base[j] &&
          (is_base[i] ? same_list(base_list_of(lists[i]), base_list_of(lists[j]))
                      : same_file(lists[i], lists[j])))
        note(i, "named more than once; compiled once");
  // A base name gives its newest edition: the editions of its list named
  // beside it are left out.
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_base[i] || (*left_out)[i])
      continue;
    for (std::size_t j = 0; j < n; ++j)
      if (!is_base[j] && !(*left_out)[j] &&
          same_list(edition_list_of(lists[j]), base_list_of(lists[i])))
        note(j, std::string("an edition of the list ") + lists[i] +
                    ", which gives its newest edition; left out (two editions of one list are "
                    "never merged)");
  }
  // The index of a list named with editions of it.
  for (std::size_t i = 0; i < n; ++i) {
    if (is_base[i] || (*left_out)[i] || index_list_of(lists[i]).empty())
      continue;
    for (std::size_t j = 0; j < n && !(*left_out)[i]; ++j)
      if (j != i && !(*left_out)[j] &&
          same_list(list_of(lists[j], is_base[j]), index_list_of(lists[i])))
        note(i, std::string("an index, not an edition of the list beside it; left out"));
  }
  // Editions of one list named together: its base name.
  std::vector<bool> seen(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (seen[i] || (*left_out)[i] || is_base[i] || edition_list_of(lists[i]).empty())
      continue;
    std::vector<std::size_t> group;
    for (std::size_t j = i; j < n; ++j)
      if (!seen[j] && !(*left_out)[j] && !is_base[j] && editions_of_one_list(lists[i], lists[j])) {
        group.push_back(j);
        seen[j] = true;
      }
    // One edition stands for its base name only beside the list's index
    // (NODELIST.* in a gateway directory takes NODELIST.NLX too); named
    // alone it is that file.
    bool with_index = false;
    for (std::size_t j = 0; j < n; ++j)
      with_index = with_index ||
                   (!is_base[j] && same_list(index_list_of(lists[j]), edition_list_of(lists[i])));
    if (group.size() < 2 && !with_index)
      continue;
    const std::string_view first = lists[i];
    const std::string base(first.substr(0, first.size() - 4));  // without ".nnn"
    (*as_base)[i] = base;
    for (std::size_t j : group)
      if (j != i)
        (*left_out)[j] = true;
    const std::size_t others = group.size() - 1;
    notes->push_back(std::string(first) +
                     (others == 0 ? std::string(" (named with the index of its list)")
                                  : " and " + std::to_string(others) +
                                        (others == 1 ? " other edition" : " other editions") +
                                        " of its list") +
                     ": taken as the base name " + base +
                     " (its newest edition, brought up to date with the nodediffs beside it)");
  }
}
