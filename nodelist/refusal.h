// What makes a file no nodelist to read, and the messages that refuse it:
// lines that end in CR alone, and a list that gives no Zone line.  For
// every program that reads lists (mknlx, nodeinfo).
#ifndef NODELIST_REFUSAL_H
#define NODELIST_REFUSAL_H

#include <string>
#include <string_view>
#include <vector>

// What a text's bytes, read in order, tell of its line ends: for a text
// read block by block.  Each block is given up to the text's Ctrl-Z.
struct cr_alone_pass {
  bool line_feed = false;  // a LF was read
  bool cr_inside = false;  // a CR with text after it
  bool cr_last = false;    // the text so far ends in a CR
};
void add_to_cr_alone_pass(cr_alone_pass* pass, std::string_view text);
// True when the text read so far (all of it, or up to a LF) holds no LF
// but a CR with more text after it: its lines end in CR alone.
bool cr_alone(const cr_alone_pass* pass);

// True when the text's lines end in CR alone, as old Macintosh programs
// wrote them: up to its Ctrl-Z it holds no LF, but a CR with more text
// after it.  Such a text reads as one line; the compiler reads no entry
// of it.
bool lines_end_in_cr_alone(const std::vector<std::string_view>& pieces);

// The message that refuses a list whose lines end in CR alone, and the
// one for a list that gives no Zone line at all (no nodelist: empty, only
// comments, binary data, an index...), for the file name.  They name the
// program that reads the list ("mknlx", "nodeinfo").
std::string cr_alone_message(std::string_view name, std::string_view program);
std::string no_zone_line_message(std::string_view name, std::string_view program);

#endif
