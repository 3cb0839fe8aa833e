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
#ifndef MKNLX_NODEDIFF_H
#define MKNLX_NODEDIFF_H

#include <string>
#include <string_view>

// True when the diff applies to the edition: its first line is the
// edition's first line.
bool nodediff_fits(std::string_view diff, std::string_view edition);

// Applies the diff to the edition and stores the new edition in *result:
// the lines as the two files hold them, line ends included, and a Ctrl-Z
// at the end.  A Ctrl-Z ends either file.  False when the diff does not
// fit the edition's lines; *error then says why as "DIFF:LINE: what".
bool apply_nodediff(std::string_view diff_name, std::string_view diff, std::string_view edition,
                    std::string* result, std::string* error);

#endif
