// Reading a nodelist's entries: the one definition of which lines of a
// nodelist are entries, for the compiler (mknlx) and for nodeinfo.
//
// Entries are lines of comma-separated fields, the first a keyword (Zone,
// Region, Host, Hub, Pvt, Hold, Down, or empty for an ordinary node) and
// the second the number; ';' starts a comment; lines end in LF, CR LF or
// CR CR LF; a Ctrl-Z ends the file; a UTF-8 byte-order mark before the
// first line is skipped.  Point lists come in two shapes:
// "Point,N,..." lines, and a "Boss,Z:N/F" line followed by the boss's
// points written as ordinary entries, up to the next Zone, Region or Host
// line.  A bad line is refused with a message; a refused Zone, Region or
// Host line also refuses the entries below it, up to the next good line of
// its level or above (Zone above Region above Host).
#ifndef NODELIST_ENTRY_READER_H
#define NODELIST_ENTRY_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Why a nodelist line was left out of the index.
enum class line_fault {
  unknown_keyword,
  missing_number,
  bad_number,        // not a plain decimal number
  number_too_large,  // above 65535
  node_is_marker,    // node 65534 or 65535, which read back as markers
  before_first_zone,
};

struct skipped_line {
  unsigned long line;  // 1-based line number in its file
  line_fault fault;
  // "FILE:LINE: what is wrong", no line end.  It repeats bytes of the
  // input as they are; whoever shows it masks them for a terminal.
  std::string message;
};

enum class nodelist_keyword : unsigned char {
  zone,
  region,
  host,
  hub,
  pvt,
  hold,
  down,
  node,  // no keyword: an ordinary node
  boss,
  point,
};

// What a line is to the index.
enum class entry_role : unsigned char {
  listed,   // an entry of the nodelist proper, its number checked: indexed
  refused,  // left out: reported in skipped, or dropped below a refused line
  point,    // a Boss line, a Point line or an entry of a Boss section: the
            // index has no points, and its number is not checked
};

struct nodelist_entry {
  unsigned long line = 0;  // 1-based
  entry_role role = entry_role::refused;
  nodelist_keyword keyword = nodelist_keyword::node;  // not set for an unknown keyword
  std::uint16_t number = 0;                           // of a listed entry
  // The line without its line end and outer blanks; valid until the next
  // call on the reader.
  std::string_view text;
};

// A reader over one file's text, held in pieces that follow one another
// (a line may run on from one piece into the next).  Each file starts
// afresh: its entries need a Zone line of their own before them.
struct nodelist_reader {
  std::string_view file_name;  // for the messages of refused lines
  const std::vector<std::string_view>* pieces = nullptr;
  std::size_t next_piece = 0;
  // Where the pieces after those come from, for a text read block by
  // block: sets *piece to the next one and returns true, or false at the
  // end.  A piece stays valid only until the next call (a source may read
  // every block into one buffer), so the part of a line that runs on into
  // the next piece is copied before the call; unless pieces_stay.  The
  // source looks for the Ctrl-Z itself: a piece holds none, and *ends is
  // set for the piece that a Ctrl-Z ended (the text ends with it).
  bool (*more)(void* source, std::string_view* piece, bool* ends) = nullptr;
  // The source's pieces all stay valid while the reader reads (the
  // windows of one mapped file): a line running on from one piece into
  // the next, which begins where it ended in memory, is read in place.
  bool pieces_stay = false;
  void* source = nullptr;
  std::string_view rest;  // what is left of the current piece, up to a Ctrl-Z
  bool ended = false;     // a Ctrl-Z ended the file
  // A line that runs on into the next piece: in place while its parts
  // follow one another in memory, else copied into partial.
  std::string_view run_on;
  std::string partial;
  std::string whole;  // a copied line, put together
  unsigned long line = 0;
  bool in_zone = false;    // a Zone line has been read in this file
  bool in_points = false;  // inside a Boss section, until Zone/Region/Host
  // The level of a refused line whose entries are being left out, or 0.
  int dropping = 0;
  // Where refused lines are reported (nullptr: not reported).
  std::vector<skipped_line>* skipped = nullptr;
  // Good entries refused because they stand below a refused Zone, Region
  // or Host line.
  unsigned long dropped = 0;
};

// Sets the reader to the start of the text; pieces must outlive it.  The
// reader's skipped, more, pieces_stay and source are kept.
void start_nodelist_reader(nodelist_reader* reader, std::string_view file_name,
                           const std::vector<std::string_view>* pieces);

// Reads the next line that is not empty or a comment; false at the end of
// the file.
bool next_nodelist_entry(nodelist_reader* reader, nodelist_entry* entry);

// Passes over the ordinary lines (those that begin with a comma, in the
// nodelist proper or in a Boss section) that come next, up to the next
// line of any other kind: the entries of a net that nobody asks about.
// Such lines change nothing of what the reader knows, so the entries read
// after them are those a full reading gives; only a Point line that
// follows them is a point of a node passed over.  A line that runs on into
// the next piece is left to be read.  Entries passed over are not counted
// in dropped.
void skip_ordinary_lines(nodelist_reader* reader);

// The vectors with which skip_ordinary_lines looks for line ends on this
// CPU, as far as the system lets them be used: "avx512", "avx2", "sse2",
// or "scalar" (for the tests that run with the CPU's features masked).
std::string_view line_scan_kernel();

// Reads a number field as the reader reads an entry's number: plain
// decimal digits, 0 to 65535.  False for any other field.
bool read_entry_number(std::string_view field, std::uint16_t* number);

// The field after the first comma of an entry's text (the number, or a
// Boss line's address), without blanks around it.
std::string_view entry_number_field(std::string_view text);

#endif
