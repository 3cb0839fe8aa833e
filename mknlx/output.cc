#include "mknlx/output.h"

#include <cerrno>
#include <cstring>

#include "host/atomic_file.h"
#include "host/mapped_file.h"
#include "host/text.h"
#include "nlx/index_reader.h"
#include "nodelist/archive.h"
#include "nodelist/editions.h"

bool check_index_path(const char* output, path_kind* kind, std::string* error) {
  *kind = kind_of_path(output);
  if (*kind == path_kind::absent || *kind == path_kind::regular)
    return can_write_beside(output, error);
  if (*kind == path_kind::other) {
    *error = std::string(output) + " is not a regular file";
    return false;
  }
  if (*kind == path_kind::unknown) {
    *error = std::string("cannot look at ") + output + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool check_index_file(const char* output, bool by_option, std::string* error) {
  if (kind_of_path(output) != path_kind::regular)
    return true;
  index_file_facts facts;
  if (!read_index_file_facts(output, &facts, error)) {
    *error += "; whether it is an index cannot be told, so it is kept, whatever --force says";
    return false;
  }
  if (facts.size == 0 || (facts.size % 2 == 0 && facts.starts_with_zone_marker))
    return true;
  *error = std::string(output) + " is not a nodelist index (" +
           (facts.size % 2 != 0 ? "its size is odd" : "it does not start with a zone marker") +
           (by_option ? "), and -o replaces only an index or an empty file; is -o followed by "
                        "the index?"
                      : "), and mknlx replaces only an index or an empty file: move it away, "
                        "or give -o to write the index elsewhere");
  const std::string target = written_path(output);
  if (target != output)
    *error += " (" + std::string(output) + " is a symbolic link to " + target + ")";
  return false;
}

bool check_not_an_input(const char* output, const list_source* source, std::string* error) {
  for (const std::string& input : source->inputs)
    if (same_destination(output, input.c_str())) {
      *error = std::string(output) + " is one of the inputs (" + input + ")";
      return false;
    }
  if (!source->new_edition.empty() && same_destination(output, source->new_edition.c_str())) {
    *error = std::string(output) + " is the new edition that this run writes (" +
             source->new_edition + ")";
    return false;
  }
  return true;
}

bool check_not_an_edition_name(const char* output, const std::vector<const char*>& lists,
                               const char* diff_base, std::string* error) {
  // The default base name is guarded whatever is compiled: a later run
  // with no LIST, in this directory, would take the index for an edition.
  std::vector<const char*> named = lists;
  named.push_back(DEFAULT_BASE);
  for (const char* list : named) {
    // The list's base name: a LIST that names no file, or an edition's.
    const std::string base =
        kind_of_path(list) == path_kind::absent ? std::string(list) : edition_list_of(list);
    if (base.empty())
      continue;
    const std::string diffs =
        diff_base != nullptr ? std::string(diff_base) : split_base(base).dir + DEFAULT_DIFF_STEM;
    const bool an_edition = names_edition_of(output, base);
    if (!an_edition && !names_edition_of(output, diffs))
      continue;
    const base_name taken = split_base(an_edition ? base : diffs);
    *error = std::string(output) + " is a name that mknlx takes for " +
             (an_edition ? "an edition of " : "a nodediff of ") + base + " (" + taken.stem +
             ".nnn, " + taken.stem +
             ".Znn): the index written there would be read as one by every later run; give -o "
             "another name";
    return false;
  }
  return true;
}

bool check_node_count(const char* output, path_kind kind, bool force, unsigned long listed,
                      std::string* error) {
  if (kind != path_kind::regular || force)
    return true;
  unsigned long old_listed = 0;
  if (!count_listed_nodes(output, &old_listed, error)) {
    *error += "; --force writes the new index anyway";
    return false;
  }
  if (2 * static_cast<unsigned long long>(listed) < old_listed) {
    *error = "the new index would list " + std::to_string(listed) +
             " nodes, fewer than half of the " + std::to_string(old_listed) + " in " + output +
             " (counted as --list prints them); --force writes it";
    return false;
  }
  return true;
}

namespace {

// The text of a new edition as it is compared with a file of its name.
std::string joined(const text_pieces& text) {
  std::string all;
  for (std::string_view piece : text)
    all += piece;
  return all;
}

enum class edition_slot { free, same, refused };

// Whether the new edition of source may be written under its name.
edition_slot check_edition_name(const list_source* source, std::string* error) {
  const char* path = source->new_edition.c_str();
  if (is_symbolic_link(path)) {
    *error = source->new_edition +
             " is a symbolic link; a new edition is never written through one (remove it)";
    return edition_slot::refused;
  }
  switch (kind_of_path(path)) {
    case path_kind::absent:
      return edition_slot::free;
    case path_kind::other:
      *error = source->new_edition + " is not a regular file";
      return edition_slot::refused;
    case path_kind::unknown:
      *error = std::string("cannot look at ") + path + ": " + std::strerror(errno);
      return edition_slot::refused;
    case path_kind::regular:
      break;
  }
  mapped_file existing;
  existing.limit = MAX_LIST_BYTES;
  if (!map_file(path, &existing, error))
    return edition_slot::refused;
  if (before_ctrl_z(existing.bytes) == joined(source->text))
    return edition_slot::same;
  // Say what the name holds, and what to do about it.
  const edition_header held = read_edition_header(first_line(before_ctrl_z(existing.bytes)));
  const std::string kept = "; the edition made from " + source->made_from +
                           " would replace it, so both are kept and nothing is written";
  bool an_input = false;
  for (const std::string& input : source->inputs)
    an_input = an_input || same_file(path, input.c_str());
  if (an_input)
    *error = source->new_edition + " holds the edition that the new one is made from" +
             (held.dated ? ", of " + publication_date(&held) : std::string()) +
             ", and the new one carries its day number" + kept +
             ": fetch the new edition as a full nodelist";
  else if (held.dated)
    *error = source->new_edition + " exists and holds another edition, of " +
             publication_date(&held) + kept + ": remove or rename it to have the new one written";
  else
    *error = source->new_edition +
             " exists and holds a file that is not an edition (its first line is not dated)" +
             kept + ": remove or rename it to have the new edition written";
  return edition_slot::refused;
}

}  // namespace

bool write_outputs(const char* output, const std::deque<list_source>& sources,
                   std::string_view index_bytes, std::vector<std::string>* notes,
                   std::string* error) {
  std::vector<bool> write(sources.size(), false);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const list_source& source = sources[i];
    if (source.new_edition.empty() || source.unchecked)
      continue;
    const edition_slot slot = check_edition_name(&source, error);
    if (slot == edition_slot::refused ||
        (slot == edition_slot::free && !can_write_beside(source.new_edition.c_str(), error)))
      return false;
    write[i] = slot == edition_slot::free;
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const list_source& source = sources[i];
    if (!write[i])
      continue;
    // The new edition can always be made again from the old one and the
    // diffs, which stay; an edition cut short by a crash fails its CRC.
    // So it is left to the cache: flushing megabytes to the disk would
    // cost more than all the rest of the run.
    text_pieces edition = source.text;
    edition.emplace_back(&CTRL_Z, 1);  // the end of a distribution nodelist
    if (!write_file_atomically(source.new_edition.c_str(), edition, durability::in_cache, error))
      return false;
    notes->push_back("wrote " + source.new_edition + " from " + source.made_from);
  }
  return write_file_atomically(output, {index_bytes}, durability::on_disk, error);
}
