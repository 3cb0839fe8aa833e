#include "nodelist/load.h"

#include <memory>
#include <utility>

#include "host/file_identity.h"
#include "nodelist/nodediff.h"
#include "nodelist/refusal.h"

namespace {

// Keeps a loaded file with the source; returns its text.
std::string_view keep(list_source* source, loaded_list* list) {
  source->files.push_back(std::move(*list));
  return source->files.back().text();
}

std::string crc_values(std::uint16_t stated, std::uint16_t computed) {
  return std::to_string(stated) + " in its first line, " + std::to_string(computed) + " computed";
}

constexpr char UNREADABLE_CRC[] =
    ": the CRC in its first line cannot be read (it should end \"Day number nnn : ddddd\"); "
    "not checked";

constexpr char MALFORMED_CRC[] =
    ": the CRC after \"Day number nnn :\" in its first line is not a number from 0 to 65535";

// Checks the CRC of a list as it is read; false, with *error set, when it
// does not match or is malformed.  A CRC that cannot be read is a note.
// advice ends the mismatch message.
bool list_crc_ok(const list_policy* policy, list_source* source, std::string_view advice,
                 std::vector<std::string>* notes, std::string* error) {
  if (policy->no_crc)
    return true;
  if (policy->crc_advice != nullptr)
    advice = policy->crc_advice;
  std::uint16_t stated = 0;
  std::uint16_t computed = 0;
  const crc_check check = check_crc(source->text, &stated, &computed);
  switch (check) {
    case crc_check::matches:
      return true;
    case crc_check::unreadable:
      notes->push_back(crc_error(source->name, check, stated, computed, advice));
      source->warned = true;
      return true;
    case crc_check::fails:
    case crc_check::malformed:
      *error = crc_error(source->name, check, stated, computed, advice);
      return false;
  }
  return false;
}

// Copies the edition that diffs made, pieces of the texts before it, into
// one piece of its own and drops those texts, before the next diff is
// loaded: only one diff is in memory at a time, however long the chain.
void keep_in_one_piece(list_source* source) {
  loaded_list made;
  made.packed = true;
  for (std::string_view piece : source->text)
    made.unpacked += piece;
  source->files.clear();
  source->text = {keep(source, &made)};
}

// One way of applying a diff that fits: the edition it makes, or why not.
struct diff_attempt {
  bool applied = false;
  text_pieces result;
  // The result with its line ends made CR LF, when result is this copy
  // (a pointer, so that result's view of it survives a move).
  std::unique_ptr<std::string> cr_lf;
  edition_header header;  // the result's first line
  crc_check crc = crc_check::matches;
  std::string crc_text;  // for a CRC that fails: both values
  std::string error;     // when it was not applied
};

// Loads the diff again and applies it to the edition in *source; the
// diff's text is kept with the source while its result is in use.
diff_attempt try_diff(const list_policy* policy, const edition_file* d, list_source* source) {
  diff_attempt a;
  loaded_list loaded;
  if (load_list_file(d->path, policy->program, &loaded, &a.error) != load_result::ok)
    return a;
  if (!nodediff_fits(loaded.text(), source->text)) {
    a.error = d->path + ": changed while this run read it";
    return a;
  }
  const std::string_view diff = keep(source, &loaded);
  if (!apply_nodediff(d->path, diff, source->text, &a.result, &a.error))
    return a;
  std::uint16_t stated = 0;
  std::uint16_t computed = 0;
  a.crc = check_crc(a.result, &stated, &computed);
  // A diff whose lines end in LF alone (converted on the way) would give
  // the new edition lines of both kinds; its lines are made CR LF, the
  // network's form, over which the CRC was computed, unless only the lines
  // as the diff gives them match the CRC.
  if (has_bare_line_feed(a.result)) {
    auto cr_lf = std::make_unique<std::string>(with_cr_lf_line_ends(a.result));
    std::uint16_t cr_lf_stated = 0;
    std::uint16_t cr_lf_computed = 0;
    const crc_check cr_lf_crc = check_crc({*cr_lf}, &cr_lf_stated, &cr_lf_computed);
    if (a.crc != crc_check::matches || cr_lf_crc == crc_check::matches) {
      a.crc = cr_lf_crc;
      stated = cr_lf_stated;
      computed = cr_lf_computed;
      a.cr_lf = std::move(cr_lf);
      a.result = {*a.cr_lf};
    }
  }
  if (a.crc == crc_check::fails)
    a.crc_text = crc_values(stated, computed);
  a.header = read_edition_header(first_line(a.result));
  a.applied = true;
  return a;
}

// Why the edition that a diff made is not taken; "" when it is.
std::string refusal(const list_policy* policy, const edition_file* d, const list_source* source,
                    const edition_header* current, const diff_attempt* a) {
  if (!a->header.dated)
    return d->path + ": the edition it makes has no publication date in its first line";
  if (published_after(current, &a->header))
    return d->path + ": the edition it makes, of " + publication_date(&a->header) +
           ", is older than the edition it applies to, " + edition_named(source->name, current) +
           "; refused: remove " + d->path;
  if (a->crc == crc_check::fails && !policy->no_crc)
    return d->path + ": the edition it makes from " + source->name + " fails its CRC (" +
           a->crc_text + "); nothing of it is written";
  if (a->crc == crc_check::malformed && !policy->no_crc)
    return d->path + ": the edition it makes from " + source->name +
           " has a malformed CRC in its first line; nothing of it is written";
  return "";
}

// The diffs that fit the edition in *source, in name order.
std::vector<edition_file*> fitting_diffs(std::vector<edition_file>* diffs,
                                         const list_source* source) {
  std::vector<edition_file*> fit;
  for (edition_file& d : *diffs)
    if (!d.used && !d.unreadable && nodediff_line_fits(d.first, source->text))
      fit.push_back(&d);
  return fit;
}

bool same_date(const edition_header* a, const edition_header* b) {
  return !published_after(a, b) && !published_after(b, a);
}

// The diffs left over that would make an edition newer than the one on
// hand but fit none: the chain has stopped.  Every run says so until the
// edition they need (or a newer full one) arrives.  Diffs whose result is
// on hand already stay silent; one whose result is of the date of the
// edition on hand but has another first line makes another edition of that
// date, and that is said too.
void note_stalled_diffs(const std::vector<edition_file>& diffs, const edition_header* current,
                        list_source* source, std::vector<std::string>* notes) {
  const std::string current_first = first_line(source->text);
  const std::string newest = edition_named(source->name, current);
  for (const edition_file& d : diffs) {
    if (d.used || d.unreadable)
      continue;
    if (!d.result.dated) {
      // A diff that does not say its result (cut short after its first
      // line, say) still stops the chain when the edition it applies to
      // is newer than the one on hand: its result is newer still.
      if (!d.header.dated || !published_after(&d.header, current))
        continue;
    } else if (same_date(&d.result, current) && d.result_first != current_first) {
      notes->push_back(d.path + ": makes an edition of " + publication_date(&d.result) +
                       " whose first line differs from that of " + newest +
                       ", the newest on hand; the index is compiled from " + source->name +
                       ": remove the one that is wrong");
      source->warned = true;
      continue;
    } else if (!published_after(&d.result, current)) {
      continue;
    }
    std::string needed;
    if (!d.header.dated)
      needed = "the edition whose first line it starts with, and the newest on hand is " + newest;
    else if (same_date(&d.header, current))
      needed = "an edition of " + publication_date(&d.header) + ", and the newest on hand, " +
               newest + ", is of that date but its first line differs (the edition was reissued)";
    else
      needed =
          "the edition of " + publication_date(&d.header) + ", and the newest on hand is " + newest;
    notes->push_back(d.path + ": fits no edition on hand: it applies to " + needed +
                     "; the index is compiled from that one: fetch the nodediffs in between or "
                     "a newer full nodelist");
    source->warned = true;
    source->stalled.push_back(d.path);
  }
}

// Brings the edition in *source up to date with the diffs that fit it, one
// after another.  Where two fit (a packed and an unpacked copy), the next
// is tried when one fails.  False when none that fits can be applied.
bool apply_diffs(const list_policy* policy, const base_name& base, const base_name& diff_base,
                 list_source* source, std::vector<std::string>* notes, std::string* error) {
  std::vector<edition_file> diffs;
  if (!find_edition_files(diff_base, keep_texts::none, policy->program, &diffs, error) ||
      !unreadable_files_unpacked(diffs, error))
    return false;
  // A --diff base without a single diff is likely mistyped, or the diffs
  // go elsewhere now: a note, and every run says it (status 2), or a cron
  // run with --quiet would never apply a diff again without a word.
  if (diffs.empty() && policy->diff_base != nullptr) {
    notes->push_back(std::string("--diff ") + policy->diff_base + ": no nodediff " + diff_base.dir +
                     diff_base.stem + ".nnn or .Znn found; none applied");
    source->warned = true;
  }
  for (const edition_file& d : diffs) {
    if (d.cr_alone) {
      *error = cr_alone_message(d.path, policy->program);
      return false;
    }
    // An empty file, binary data, or a diff of another form: never applied,
    // and it would stay unseen.
    if (!d.unreadable && !d.header.dated) {
      notes->push_back(d.path + ": no publication date in its first line; not taken as a nodediff");
      source->warned = true;
    }
  }
  const std::string original = source->name;
  edition_header current = read_edition_header(first_line(source->text));
  std::string applied;
  for (;;) {
    const std::vector<edition_file*> fit = fitting_diffs(&diffs, source);
    if (fit.empty())
      break;
    if (source->files.size() > 1)
      keep_in_one_piece(source);
    const edition_file* taken = nullptr;
    diff_attempt taken_attempt;
    std::string errors;  // of every copy that failed, in name order
    for (edition_file* d : fit) {
      diff_attempt a = try_diff(policy, d, source);
      const std::string why = a.applied ? refusal(policy, d, source, &current, &a) : a.error;
      if (!why.empty()) {
        errors += (errors.empty() ? "" : "; the other copy fails too: ") + why;
        continue;
      }
      // A copy whose CRC fails is taken (--no-crc) only when no other copy
      // passes it.
      const bool clean = a.crc == crc_check::matches || a.crc == crc_check::unreadable;
      if (taken == nullptr || clean) {
        taken = d;
        taken_attempt = std::move(a);
      }
      if (clean)
        break;
    }
    if (taken == nullptr) {
      *error = errors;
      return false;
    }
    for (edition_file* d : fit)
      d->used = true;
    diff_attempt& a = taken_attempt;
    if (a.crc == crc_check::fails || a.crc == crc_check::malformed) {
      // Compiled (--no-crc), but never kept as an edition: the next run
      // would take it as the newest and stop at its CRC.
      notes->push_back(taken->path + ": the edition it makes from " + source->name +
                       (a.crc == crc_check::fails
                            ? " fails its CRC (" + a.crc_text + ")"
                            : std::string(" has a malformed CRC in its first line")) +
                       "; compiled (--no-crc) but not written as an edition");
      source->unchecked = true;
    }
    if (a.cr_lf != nullptr) {
      loaded_list made;
      made.packed = true;
      made.unpacked = std::move(*a.cr_lf);
      source->text = {keep(source, &made)};
    } else {
      source->text = std::move(a.result);
    }
    source->inputs.push_back(taken->path);
    source->new_edition = base.dir + base.stem + "." + day_extension(a.header.day_number);
    applied += (applied.empty() ? "" : ", ") + taken->path;
    source->made_from = original;
    source->made_from += " and ";
    source->made_from += applied;
    source->name = source->new_edition;
    current = a.header;
    if (a.crc == crc_check::unreadable && !policy->no_crc) {
      notes->push_back(source->name + UNREADABLE_CRC);
      source->warned = true;
    }
  }
  note_stalled_diffs(diffs, &current, source, notes);
  return true;
}

// A LIST that names no file: its newest edition, brought up to date.
bool load_base(const list_policy* policy, const char* list, list_source* source,
               std::vector<std::string>* notes, std::string* error) {
  const base_name base = split_base(list);
  const base_name diff_base = policy->diff_base != nullptr ? split_base(policy->diff_base)
                                                           : base_name{base.dir, DEFAULT_DIFF_STEM};
  edition_file newest;
  if (!find_newest_edition(list, policy->program, &newest, notes, &source->warned, error,
                           &diff_base) ||
      !take_newest_edition(policy, &newest, source, notes, error))
    return false;
  if (!policy->apply_diffs)
    return true;
  return apply_diffs(policy, base, diff_base, source, notes, error);
}

// A LIST that names a file: a nodelist or an archive that holds one.
bool load_file(const list_policy* policy, const char* list, list_source* source,
               std::vector<std::string>* notes, std::string* error) {
  source->name = list;
  source->inputs.emplace_back(list);
  loaded_list loaded;
  if (load_list_file(list, policy->program, &loaded, error) != load_result::ok)
    return false;
  source->text = {keep(source, &loaded)};
  // Before the CRC: with its lines run into one, the first line would
  // carry the whole file after its CRC.
  if (lines_end_in_cr_alone(source->text)) {
    *error = cr_alone_message(source->name, policy->program);
    return false;
  }
  return list_crc_ok(policy, source, "", notes, error);
}

// An edition named as a file alone is compiled as it is.  A nodediff
// beside it that fits it, and whose result is not on hand, is named, so
// that no diff waits in silence.  (A directory that cannot be read only
// goes without the note.)
void note_diffs_not_applied(const list_policy* policy, const char* list, list_source* source,
                            std::vector<std::string>* notes) {
  if (edition_list_of(list).empty())
    return;
  const std::string_view path = list;
  const base_name base = split_base(path.substr(0, path.size() - 4));  // without ".nnn"
  std::vector<edition_file> diffs;
  std::string unread;
  if (!find_edition_files(base_name{base.dir, DEFAULT_DIFF_STEM}, keep_texts::none, policy->program,
                          &diffs, &unread))
    return;
  for (const edition_file& d : diffs) {
    if (d.unreadable || !d.result.dated || !nodediff_line_fits(d.first, source->text))
      continue;
    const std::string result = base.dir + base.stem + "." + day_extension(d.result.day_number);
    if (kind_of_path(result.c_str()) == path_kind::regular)
      continue;  // applied before
    notes->push_back(d.path + ": fits " + source->name +
                     ", which is named as a file and compiled as it is, so the nodediff is not "
                     "applied: give the base name " +
                     base.dir + base.stem + " (or no LIST) to bring the edition up to date");
    source->warned = true;
  }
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
  if (header.crc_unreadable)
    return crc_check::unreadable;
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
  if (check == crc_check::unreadable)
    return std::string(name) + UNREADABLE_CRC;
  return std::string(name) + ": CRC mismatch, " + crc_values(stated, computed) +
         std::string(advice);
}

bool take_newest_edition(const list_policy* policy, edition_file* newest, list_source* source,
                         std::vector<std::string>* notes, std::string* error) {
  source->name = newest->path;
  source->inputs.push_back(newest->path);
  source->text = {keep(source, &newest->list)};
  // It may be one that an earlier run made and a crash cut short (new
  // editions are left to the cache); it is made again from the edition
  // before it and the nodediffs once it is gone.
  return list_crc_ok(policy, source, NEWEST_EDITION_CRC_ADVICE, notes, error);
}

bool load_one_list(const char* list, const list_policy* policy, list_source* source,
                   std::vector<std::string>* notes, std::string* error) {
  if (kind_of_path(list) == path_kind::absent)
    return load_base(policy, list, source, notes, error);
  return load_file(policy, list, source, notes, error);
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
  std::vector<bool> left_out;
  std::vector<std::string> as_base;
  group_lists(lists, is_base, &left_out, &as_base, notes);
  bool any_base = false;
  for (std::size_t i = 0; i < lists.size(); ++i)
    any_base = any_base || (!left_out[i] && (is_base[i] || !as_base[i].empty()));
  if (policy->diff_base != nullptr && !any_base) {
    *error = "--diff goes with a base name (a LIST that names no file)";
    return false;
  }
  if (policy->diff_base != nullptr && kind_of_path(policy->diff_base) != path_kind::absent) {
    *error = std::string("--diff ") + policy->diff_base +
             ": names a file or a directory; --diff takes a base name such as dir/NODEDIFF";
    return false;
  }
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (left_out[i])
      continue;
    list_source source;
    const bool loaded = !as_base[i].empty()
                            ? load_base(policy, as_base[i].c_str(), &source, notes, error)
                        : is_base[i] ? load_base(policy, lists[i], &source, notes, error)
                                     : load_file(policy, lists[i], &source, notes, error);
    if (!loaded)
      return false;
    if (!is_base[i] && as_base[i].empty() && policy->apply_diffs)
      note_diffs_not_applied(policy, lists[i], &source, notes);
    sources->push_back(std::move(source));
  }
  return true;
}
