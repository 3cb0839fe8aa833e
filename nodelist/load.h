// The lists of a run as the tools take them: a LIST that names a file (a
// nodelist text or an archive that holds one), or a base name whose newest
// edition is brought up to date with the nodediffs beside it; every list's
// CRC checked.
#ifndef NODELIST_LOAD_H
#define NODELIST_LOAD_H

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/edition.h"
#include "nodelist/editions.h"

// How the lists are taken.
struct list_policy {
  std::string_view program;         // the program that reads the lists, as messages name it
  bool no_crc = false;              // --no-crc: a CRC mismatch is compiled anyway
  const char* diff_base = nullptr;  // --diff BASE, or NODEDIFF beside the base name
  bool apply_diffs = true;          // false: a base name gives its newest edition as it is
  // Ends the message of a list whose CRC does not match, in place of
  // mknlx's advice: a program that compiles nothing names its own remedy.
  const char* crc_advice = nullptr;
};

// One list as it is compiled.
struct list_source {
  std::string name;                 // in messages: the file the text is in
  text_pieces text;                 // in the files below
  std::deque<loaded_list> files;    // never moved, so text stays valid
  std::vector<std::string> inputs;  // every file it was made from
  std::string new_edition;          // the edition that nodediffs made, or ""
  std::string made_from;            // for the message about the new edition
  bool unchecked = false;           // a diff's result failed its CRC (--no-crc)
  bool warned = false;              // a note was given that ends the run with status 2
  // The nodediffs beside the base name that would make a newer edition but
  // fit none on hand: the chain has stopped (each is also in a note).
  std::vector<std::string> stalled;
};

enum class crc_check {
  matches,     // or the first line carries no CRC
  fails,       // *stated and *computed differ
  malformed,   // "Day number nnn :" and no number from 0 to 65535
  unreadable,  // the distribution form, but no CRC that can be read
};

// Checks the CRC that a text's first line carries, if it carries one;
// *stated and *computed are set when it does.
crc_check check_crc(const text_pieces& text, std::uint16_t* stated, std::uint16_t* computed);

// The same for a text taken piece by piece, once the pass has taken all of
// it.
crc_check check_crc_pass(const nodelist_crc_pass* pass, std::uint16_t* stated,
                         std::uint16_t* computed);

// The message of a CRC that check_crc did not find to match, for the list
// name: "NAME: CRC mismatch, ..." and advice, the malformed CRC, or the
// note that a CRC that cannot be read is not checked.
std::string crc_error(std::string_view name, crc_check check, std::uint16_t stated,
                      std::uint16_t computed, std::string_view advice);

// Loads one LIST into *source: a file (text or archive), or, when list
// names no file, the newest edition beside it, brought up to date with the
// nodediffs when policy->apply_diffs.  Its CRC is checked (a mismatch or
// a malformed CRC is an error unless policy->no_crc; a CRC that cannot be
// read is a note, and source->warned).  Notes for the user are added to
// *notes: files passed over, and (source->warned: a nodediff beside the
// base name that would make a newer edition but fits none on hand, files
// beside it that are no edition or nodediff, two editions of one date).
// False, with *error set, when the list cannot be had or its lines (or
// those of a nodediff beside the base name) end in CR alone, or when a
// nodediff that fits cannot be applied, fails its CRC, or makes an older
// edition.
bool load_one_list(const char* list, const list_policy* policy, list_source* source,
                   std::vector<std::string>* notes, std::string* error);

// Takes a base name's newest edition, found and loaded by
// find_newest_edition (or, packed, by find_newest_edition_file), into
// *source as load_one_list takes it with policy->apply_diffs false: its
// CRC checked, the advice in the message a newest edition's.
bool take_newest_edition(const list_policy* policy, edition_file* newest, list_source* source,
                         std::vector<std::string>* notes, std::string* error);

// Loads every list of the command line (the base name NODELIST when there
// is none), grouped as group_lists groups them: editions of one list named
// together stand for its base name.  An edition named alone is compiled as
// it is, and a nodediff beside it that fits it and whose result is not on
// hand is named in a note (source->warned).
bool load_sources(const std::vector<const char*>& lists, const list_policy* policy,
                  std::deque<list_source>* sources, std::vector<std::string>* notes,
                  std::string* error);

// The advice that ends the message of a base name's newest edition whose
// CRC fails: it may be one that a run made and a crash cut short.
constexpr char NEWEST_EDITION_CRC_ADVICE[] =
    "; remove it to rebuild it from the older edition and the nodediffs (or fetch it again), or "
    "give --no-crc to compile it anyway";

// The base name taken when no LIST is given.
constexpr char DEFAULT_BASE[] = "NODELIST";

// The nodediffs' base name beside a list's, when --diff gives none.
constexpr char DEFAULT_DIFF_STEM[] = "NODEDIFF";

#endif
