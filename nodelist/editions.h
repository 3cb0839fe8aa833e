// The editions of a list found beside its base name, and the grouping of
// named files that are editions of one list.
//
// A base name such as NODELIST or dir/NODELIST names no file; its
// editions are the regular files BASE.nnn (text) and BASE.Pnn (packed, the
// letter the packer's) beside it, in any case.  The newest is the one whose
// first line gives the latest publication date, whatever the extensions
// say (day 002 of 2026 is newer than day 360 of 2025).  The same search
// finds the nodediffs beside a base name (NODEDIFF.nnn, NODEDIFF.Znn).
#ifndef NODELIST_EDITIONS_H
#define NODELIST_EDITIONS_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/mapped_file.h"
#include "nodelist/edition.h"

enum class load_result {
  ok,
  unreadable,  // packed in a way the tools do not read (ARC, ARJ); error names it
  failed,      // cannot be opened, read or unpacked; error says why
};

// A list file in memory: mapped, and unpacked when it is packed.
struct loaded_list {
  std::unique_ptr<mapped_file> file = std::make_unique<mapped_file>();
  bool packed = false;
  std::string unpacked;  // a packed file's contents

  std::string_view text() const { return packed ? std::string_view(unpacked) : file->bytes; }
};

// The one way the tools read a list, an edition or a diff: the whole
// file, unpacked when it is an archive that holds one file (or a
// compressed file), at most MAX_LIST_BYTES packed or unpacked.  program
// (the one that reads the list) is named where a packing is refused.
load_result load_list_file(const std::string& path, std::string_view program, loaded_list* list,
                           std::string* error);

// Frees what a loaded file holds: its mapping and its unpacked bytes.
void unload_list(loaded_list* list);

// A base name split after its directory part: "dir/" (or "", or on
// Windows "C:\\FIDO\\" or "C:") and "NODELIST".
struct base_name {
  std::string dir;
  std::string stem;
};

base_name split_base(std::string_view base);

// "123" (a text edition) or "Z23" (a packed one, the letter the packer).
bool is_edition_extension(std::string_view ext);

// True when name is STEM.ext with an edition extension, stem in any case.
bool is_edition_name(std::string_view name, std::string_view stem);

// The extension of an edition of day number day_number: "002", "365".
std::string day_extension(int day_number);

// One file found beside a base name.
struct edition_file {
  std::string path;
  std::string ext;           // "123", "Z23"
  std::string first;         // its first line, up to a Ctrl-Z
  edition_header header;     // what its first line says
  edition_header result;     // for a nodediff: what the first line of its result says
  loaded_list list;          // its text, while it is kept (find_edition_files)
  bool packed = false;       // an archive or a compressed file
  bool unreadable = false;   // packed in a way the tools do not read
  std::string error;         // why it is unreadable
  std::string result_first;  // for a nodediff: its result's first line, as far as it tells
  bool cr_alone = false;     // its lines end in CR alone: its first line cannot be read
  bool used = false;         // a diff already applied
  long long modified = 0;    // its modification time, for comparing
};

// Which texts find_edition_files keeps in memory: packed files are
// unpacked one at a time, and a gateway may keep many editions of
// megabytes each.
enum class keep_texts {
  all,
  newest,  // of the dated ones, only the newest (the edition compiled)
  // The same, as far as its first lines were read: a packed file
  // unpacked, a plain one mapped with its pages not brought in.
  newest_as_read,
  none,  // only their first lines (nodediffs, loaded again when they apply)
};

// The files named BASE.nnn or BASE.Pnn beside the base name, sorted by
// name: regular files only (a FIFO or a device of such a name is passed
// over), each loaded and its first lines read (of a plain file, only the
// pages they are on).  A packed file that cannot
// be read (ARC, ARJ, a damaged archive) is marked unreadable.  False, with
// *error set, when the directory cannot be read or a file cannot be
// opened or read.  Messages name program, the one that reads the lists.
bool find_edition_files(const base_name& base, keep_texts keep, std::string_view program,
                        std::vector<edition_file>* files, std::string* error);

// A packed file that cannot be read is passed over only when its
// unpacked copy lies beside it: a dated edition or nodediff of the same
// list and day digits (the last two), at least as new; false, with
// *error naming the packed file, when it is not.
bool unreadable_files_unpacked(const std::vector<edition_file>& files, std::string* error);

// The newest dated edition among files; nullptr when there is none.  Each
// file without a date (empty, binary, lines that end in CR alone) is named
// in a note: it is no edition, and someone has to look at it, so *warned
// is set.  Of two editions of the newest date whose first lines differ (a
// reissued edition), the one that a nodediff beside diff_base continues
// from is taken, and a note says which and why; when no diff decides (or
// diff_base is nullptr), the first in name order is taken, with a note
// that names both, and *warned is set.
edition_file* newest_edition(std::vector<edition_file>* files, std::string_view program,
                             std::vector<std::string>* notes, bool* warned,
                             const base_name* diff_base = nullptr);

// The newest edition beside a base name, loaded, in *newest (its text is
// newest->list.text()), chosen as newest_edition chooses it.  False, with
// *error set, when there is none or the editions cannot be read; notes
// name files passed over (*warned set as newest_edition sets it).
bool find_newest_edition(std::string_view base, std::string_view program, edition_file* newest,
                         std::vector<std::string>* notes, bool* warned, std::string* error,
                         const base_name* diff_base = nullptr);

// The same for a reader that takes a plain file its own way: the newest
// edition's text as far as its first lines were read (keep_texts::
// newest_as_read), unpacked when newest->packed.
bool find_newest_edition_file(std::string_view base, std::string_view program, edition_file* newest,
                              std::vector<std::string>* notes, bool* warned, std::string* error,
                              const base_name* diff_base = nullptr);

// The list that a file name is an edition of: "dir/NODELIST" for
// "dir/NODELIST.365" or "dir/nodelist.z02"; "" for other names.
std::string edition_list_of(std::string_view path);

// True when path names a file that the base name's search takes for one
// of its editions: BASE.nnn or BASE.Pnn in its directory (however each
// path reaches it), the list name in any case.
bool names_edition_of(std::string_view path, std::string_view base);

// True when two file names are editions of one list: the same list name
// (in any case) in the same directory, however each path reaches it
// ("NODELIST.360" and "./nodelist.002").
bool editions_of_one_list(std::string_view a, std::string_view b);

// The LISTs of a command line, grouped: two editions of one list are
// never merged.  Files that are editions of one list named together
// (NODELIST.365 and NODELIST.002, as NODELIST.* gives them) stand for the
// list's base name: *as_base gets that base name ("NODELIST", spelt as
// the first of them spells it) at the first of them, and the others are
// left out, so the run is the one the base name gives (the newest edition
// beside it, brought up to date with the nodediffs beside it).  A base
// name named with editions of its list gives its newest edition, and the
// editions named are left out; a list named twice is compiled once; an
// index (STEM.NLX) named with editions of the list STEM (NODELIST.* takes
// NODELIST.NLX too) is left out.  is_base[i] tells whether lists[i] is a
// base name.  Marks the lists left out in *left_out and says why in
// *notes; (*as_base)[i] is "" where lists[i] stands for itself.
void group_lists(const std::vector<const char*>& lists, const std::vector<bool>& is_base,
                 std::vector<bool>* left_out, std::vector<std::string>* as_base,
                 std::vector<std::string>* notes);

#endif
