#include "mknlx/update.h"

#include <algorithm>
#include <utility>

#include "host/atomic_file.h"
#include "mknlx/nodediff.h"

namespace {

constexpr char DIFF_STEM[] = "NODEDIFF";

// Keeps a loaded file with the source; returns its text.
std::string_view keep(list_source* source, loaded_list* list) {
  source->files.push_back(std::move(*list));
  return source->files.back().text();
}

std::string crc_values(std::uint16_t stated, std::uint16_t computed) {
  return std::to_string(stated) + " in its first line, " + std::to_string(computed) + " computed";
}

constexpr char MALFORMED_CRC[] =
    ": the CRC after \"Day number nnn :\" in its first line is not a number from 0 to 65535";

// Checks the CRC of a list as it is read; false, with *error set, when it
// does not match or cannot be read.  advice ends the mismatch message.
bool list_crc_ok(const list_policy* policy, const list_source* source, std::string_view advice,
                 std::string* error) {
  if (policy->no_crc)
    return true;
  std::uint16_t stated = 0;
  std::uint16_t computed = 0;
  const crc_check check = check_crc(source->text, &stated, &computed);
  if (check == crc_check::matches)
    return true;
  *error = crc_error(source->name, check, stated, computed, advice);
  return false;
}

// Brings the edition in *source up to date with the diffs that fit it, one
// after another.  False when a diff that fits is refused.
bool apply_diffs(const list_policy* policy, const base_name& base, const base_name& diff_base,
                 list_source* source, std::vector<std::string>* notes, std::string* error) {
  std::vector<edition_file> diffs;
  if (!find_edition_files(diff_base, false, &diffs, error) ||
      !unreadable_files_unpacked(diffs, error))
    return false;
  // A --diff base without a single diff is likely mistyped; but it is no
  // fault in itself (the diffs of last week removed), so only a note.
  if (diffs.empty() && policy->diff_base != nullptr)
    notes->push_back(std::string("--diff ") + policy->diff_base + ": no nodediff " + diff_base.dir +
                     diff_base.stem + ".nnn or .Znn found; none applied");
  const std::string original = source->name;
  std::string applied;
  for (;;) {
    edition_file* next = nullptr;
    for (edition_file& d : diffs)
      if (!d.used && !d.unreadable && nodediff_fits(d.list.text(), source->text))
        next = &d;
    if (next == nullptr)
      break;
    next->used = true;
    const std::string_view diff = keep(source, &next->list);
    text_pieces result;
    if (!apply_nodediff(next->path, diff, source->text, &result, error))
      return false;
    std::uint16_t stated = 0;
    std::uint16_t computed = 0;
    const crc_check crc = check_crc(result, &stated, &computed);
    if (crc != crc_check::matches) {
      const std::string what =
          next->path + ": the edition it makes from " + source->name +
          (crc == crc_check::fails ? " fails its CRC (" + crc_values(stated, computed) + ")"
                                   : std::string(" has a malformed CRC in its first line"));
      if (!policy->no_crc) {
        *error = what + "; nothing of it is written";
        return false;
      }
      // Compiled, but never kept as an edition: the next run would take
      // it as the newest and stop at its CRC.
      notes->push_back(what + "; compiled (--no-crc) but not written as an edition");
      source->unchecked = true;
    }
    const edition_header header = read_edition_header(first_line(result));
    if (!header.dated) {
      *error = next->path + ": the edition it makes has no publication date in its first line";
      return false;
    }
    source->inputs.push_back(next->path);
    source->text = std::move(result);
    source->new_edition = base.dir + base.stem + "." + day_extension(header.day_number);
    applied += (applied.empty() ? "" : ", ") + next->path;
    source->made_from = original;
    source->made_from += " and ";
    source->made_from += applied;
    source->name = source->new_edition;
  }
  return true;
}

// A LIST that names no file: its newest edition, brought up to date.
bool load_base(const list_policy* policy, const char* list, list_source* source,
               std::vector<std::string>* notes, std::string* error) {
  edition_file newest;
  if (!find_newest_edition(list, &newest, notes, error))
    return false;
  source->name = newest.path;
  source->inputs.push_back(newest.path);
  source->text = {keep(source, &newest.list)};
  // The newest edition may be one that an earlier run made and a crash cut
  // short (new editions are left to the cache); it is made again from the
  // edition before it and the nodediffs once it is gone.
  if (!list_crc_ok(policy, source,
                   "; remove it to rebuild it from the older edition and the nodediffs (or fetch "
                   "it again), or give --no-crc to compile it anyway",
                   error))
    return false;
  if (!policy->apply_diffs)
    return true;
  const base_name base = split_base(list);
  const base_name diff_base =
      policy->diff_base != nullptr ? split_base(policy->diff_base) : base_name{base.dir, DIFF_STEM};
  return apply_diffs(policy, base, diff_base, source, notes, error);
}

// A LIST that names a file: a nodelist or an archive that holds one.
bool load_file(const list_policy* policy, const char* list, list_source* source,
               std::string* error) {
  source->name = list;
  source->inputs.emplace_back(list);
  loaded_list loaded;
  if (load_list_file(list, &loaded, error) != load_result::ok)
    return false;
  source->text = {keep(source, &loaded)};
  return list_crc_ok(policy, source, "", error);
}

}  // namespace

crc_check check_crc(const text_pieces& text, std::uint16_t* stated, std::uint16_t* computed) {
  nodelist_crc_pass pass;
  for (std::string_view piece : text) {
    add_to_nodelist_crc(&pass, piece);
    if (pass.ended)
      break;
  }
  return check_crc_pass(&pass, stated, computed);
}

crc_check check_crc_pass(const nodelist_crc_pass* pass, std::uint16_t* stated,
                         std::uint16_t* computed) {
  const edition_header header = read_edition_header(first_line(std::string_view(pass->first_line)));
  if (header.crc_malformed)
    return crc_check::malformed;
  if (!header.has_crc)
    return crc_check::matches;
  *stated = header.crc;
  *computed = pass->past_first_line ? pass->crc : 0;
  return *stated == *computed ? crc_check::matches : crc_check::fails;
}

std::string crc_error(std::string_view name, crc_check check, std::uint16_t stated,
                      std::uint16_t computed, std::string_view advice) {
  if (check == crc_check::malformed)
    return std::string(name) + MALFORMED_CRC;
  return std::string(name) + ": CRC mismatch, " + crc_values(stated, computed) +
         std::string(advice);
}

bool load_one_list(const char* list, const list_policy* policy, list_source* source,
                   std::vector<std::string>* notes, std::string* error) {
  if (kind_of_path(list) == path_kind::absent)
    return load_base(policy, list, source, notes, error);
  return load_file(policy, list, source, error);
}

bool load_sources(const std::vector<const char*>& given, const list_policy* policy,
                  std::deque<list_source>* sources, std::vector<std::string>* notes,
                  std::string* error) {
  std::vector<const char*> lists = given;
  if (lists.empty())
    lists.push_back(DEFAULT_BASE);
  std::vector<bool> is_base;
  is_base.reserve(lists.size());
  for (const char* list : lists)
    is_base.push_back(kind_of_path(list) == path_kind::absent);
  if (policy->diff_base != nullptr &&
      std::find(is_base.begin(), is_base.end(), true) == is_base.end()) {
    *error = "--diff goes with a base name (a LIST that names no file)";
    return false;
  }
  if (policy->diff_base != nullptr && kind_of_path(policy->diff_base) != path_kind::absent) {
    *error = std::string("--diff ") + policy->diff_base +
             ": names a file or a directory; --diff takes a base name such as dir/NODEDIFF";
    return false;
  }
  std::vector<const char*> files;
  for (std::size_t i = 0; i < lists.size(); ++i)
    files.push_back(is_base[i] ? "" : lists[i]);
  std::vector<bool> left_out;
  if (!drop_older_editions(files, &left_out, notes, error))
    return false;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (left_out[i])
      continue;
    list_source source;
    if (!(is_base[i] ? load_base(policy, lists[i], &source, notes, error)
                     : load_file(policy, lists[i], &source, error)))
      return false;
    sources->push_back(std::move(source));
  }
  return true;
}
