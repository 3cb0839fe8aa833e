// Editions of a distribution nodelist: what the first line says about the
// edition (publication date, day number, CRC), and the CRC of the text.
//
// The network publishes its nodelist as NODELIST.nnn, nnn the day of the
// year of its publication, with a first line such as
//   ;A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 22045
// (the network's name before "Nodelist" varies and may be empty).  The
// number after "Day number nnn :" is the CRC-16 of the rest of the file; a
// first line without that form carries no CRC.
#ifndef NODELIST_EDITION_H
#define NODELIST_EDITION_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A text held in pieces, one after another: an edition that a nodediff
// made is pieces of the old edition and of the diff.  The text is what the
// pieces make together; a line may run on from one piece into the next.
using text_pieces = std::vector<std::string_view>;

struct edition_header {
  bool dated = false;          // a publication date was read
  int year = 0;                // of the publication date
  int month = 0;               // 1 to 12
  int day = 0;                 // 1 to 31
  int day_of_year = 0;         // 1 to 366, of the publication date
  int day_number = 0;          // "Day number nnn", or day_of_year when the line has none
  bool has_crc = false;        // the line ends in "Day number nnn : ddddd"
  std::uint16_t crc = 0;       // that number
  bool crc_malformed = false;  // "Day number nnn :" followed by no number 0-65535
  // The line is in the distribution form (it names a Day number, or ends
  // in " : digits") but its CRC cannot be read: a day number of four
  // digits or none, no ":" after it.  Such a list's CRC is not checked.
  bool crc_unreadable = false;
};

// The first line of a text, without its line end (LF, CR LF, CR CR LF) and
// without a UTF-8 byte-order mark before it.
std::string_view first_line(std::string_view text);
std::string first_line(const text_pieces& text);

// Reads a first line.  What it cannot find stays unset (dated, has_crc).
edition_header read_edition_header(std::string_view line);

// True when a was published after b; both must be dated.
bool published_after(const edition_header* a, const edition_header* b);

// The publication date as messages give it: "January 2, 2026"; "" when
// the header is not dated.
std::string publication_date(const edition_header* h);

// An edition as messages name it: "NODELIST.002 of January 2, 2026", or
// the name alone when the header is not dated.
std::string edition_named(std::string_view name, const edition_header* h);

// The CRC-16 (nodelist/crc16.h) of every byte from the start of the
// second line up to the end-of-file byte (Ctrl-Z) or the end.
std::uint16_t nodelist_crc(std::string_view text);
std::uint16_t nodelist_crc(const text_pieces& text);

// The same CRC taken piece by piece, as the pieces of a text come in (a
// file read block by block), with the first line kept for its header.
struct nodelist_crc_pass {
  std::string first_line;  // its bytes so far, up to its LF
  bool past_first_line = false;
  bool ended = false;  // a Ctrl-Z was met: nothing after it counts
  std::uint16_t crc = 0;
  // Where in the piece taken last the Ctrl-Z that ended the CRC stands
  // (npos when it is not in that piece).  A Ctrl-Z in the first line does
  // not end the CRC, which starts after that line.
  std::size_t end_in_piece = std::string_view::npos;
};

// Takes the next piece of the text into the pass.
void add_to_nodelist_crc(nodelist_crc_pass* pass, std::string_view piece);

#endif
