// Nodediffs: the weekly editing scripts that turn one edition of the
// distribution nodelist into the next.
//
// A nodediff's first line is a copy of the first line of the edition it
// applies to.  The lines after it are commands, each a letter and a count:
//   Ann  add the nn lines that follow the command
//   Cnn  copy the next nn lines of the old edition
//   Dnn  delete (skip) the next nn lines of the old edition
// The commands walk the old edition from its first line to its end.  The
// new edition's first line, with its own date and CRC, comes from an A
// command like any other line.
#ifndef NODELIST_NODEDIFF_H
#define NODELIST_NODEDIFF_H

#include <string>
#include <string_view>

#include "nodelist/edition.h"

// True when the diff applies to the edition: its first line is the
// edition's first line.
bool nodediff_fits(std::string_view diff, const text_pieces& edition);

// The same for a diff known by its first line (first_line of its text).
bool nodediff_line_fits(std::string_view diff_first_line, const text_pieces& edition);

// The first line of the edition that the diff makes, as far as the diff
// alone tells it: the first line its first A command adds, or the diff's
// own first line when the old first line is copied.  "" when the diff
// tells nothing (no command, or one that is no diff command).
std::string nodediff_result_first_line(std::string_view diff);

// The same from the start of a diff, whole lines of it, for a diff not
// read whole: false when that start ends before it tells (the rest of the
// diff would), else *first is set as nodediff_result_first_line sets it.
bool nodediff_result_first_line_from_start(std::string_view start, std::string* first);

// Applies the diff to the edition and stores the new edition in *result:
// the lines as the two texts hold them, line ends included, as pieces of
// them (no byte is copied; both must outlive the result), without the
// Ctrl-Z that ends the file.  A Ctrl-Z ends either text.  False when the
// diff does not fit the edition's lines; *error then says why as
// "DIFF:LINE: what".
bool apply_nodediff(std::string_view diff_name, std::string_view diff, const text_pieces& edition,
                    text_pieces* result, std::string* error);

// True when a line of the text ends in LF with no CR before it.
bool has_bare_line_feed(const text_pieces& text);

// The text in one piece, every LF with no CR before it made CR LF: the
// line ends of the network's form.  Other bytes stay as they are.
std::string with_cr_lf_line_ends(const text_pieces& text);

#endif
