// What mknlx writes, and the checks that keep it from replacing a good
// file by mistake: the index (NODELIST.NLX or -o FILE) and the new
// editions that nodediffs made.  New editions are written first, then the
// index, and only after every check passed.
#ifndef MKNLX_OUTPUT_H
#define MKNLX_OUTPUT_H

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_identity.h"
#include "nodelist/load.h"

// The index written when no -o is given.
constexpr char DEFAULT_INDEX[] = "NODELIST.NLX";

// The index path may be written: a regular file or a new name, in a
// directory that exists (checked before anything is written: a missing
// one would stop the run only after new editions were written).  Sets
// *kind; false, with *error set, for anything else (a device, a
// directory) or when it cannot be looked at.
bool check_index_path(const char* output, path_kind* kind, std::string* error);

// The index path, NODELIST.NLX or the one that -o names, must hold an
// index or nothing: a file of an odd size, or whose first word is not the
// zone marker, is no index and is never replaced, whatever --force says
// (the arguments of -o swapped would replace a list).  A symbolic link
// counts as the file it leads to: a link to an index is followed and the
// index replaced, a link to anything else refused.  by_option tells
// whether -o named it, for the message.  False, with *error set, when it
// is no index or cannot be read (then it cannot be told to be one).
bool check_index_file(const char* output, bool by_option, std::string* error);

// The index path is neither one of the source's inputs nor the new edition
// that the run writes from it, where its links lead and as the host
// compares names (same_destination); false, with *error set, when it is.
bool check_not_an_input(const char* output, const list_source* source, std::string* error);

// The index path is no name that a run takes for an edition or a
// nodediff of a list it compiles (lists: the command line's, and always
// DEFAULT_BASE, which a later run with no LIST takes): BASE.nnn or BASE.Znn beside a base name or
// an edition named, and NODEDIFF.nnn or NODEDIFF.Znn beside it (or --diff diff_base's), in any
// case.  Written there, the index would be taken for an undated edition or nodediff by every later
// run.  False, with *error set, when it is such a name.
bool check_not_an_edition_name(const char* output, const std::vector<const char*>& lists,
                               const char* diff_base, std::string* error);

// The half rule: an index that lists fewer than half the nodes of the one
// it replaces is not written unless force.  listed is the new index's
// count.  False, with *error set, when it would be, or when the old index
// cannot be read to count its nodes.
bool check_node_count(const char* output, path_kind kind, bool force, unsigned long listed,
                      std::string* error);

// Writes the new editions that the sources carry (never one whose CRC
// failed under --no-crc), then the index.  Before anything is written each
// new edition's name is checked: a symbolic link, a FIFO or anything but a
// regular file or a new name is refused, and so is an existing edition of
// other content (a diff whose result has its base's day number); an
// existing file of the same content is left as it is.  Each write done is
// said in *notes.  False, with *error set, when a check or a write fails;
// what was written before a failed write stays.
bool write_outputs(const char* output, const std::deque<list_source>& sources,
                   std::string_view index_bytes, std::vector<std::string>* notes,
                   std::string* error);

#endif
