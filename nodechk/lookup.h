// nodechk's lookup: an address looked up in the nodelist index, and the
// program-wide values that main sets from the command line.
#ifndef NODECHK_LOOKUP_H
#define NODECHK_LOOKUP_H

#include <cstdint>

#include "host/dos_file.h"

#include "nlx/nlx_scan.h"

// The index: 16-bit little-endian words (see nlx_scan.h).
// The index is read in blocks of this size, straight into the scan's
// buffer: large enough that a whole-index scan makes few reads, small
// enough that the block is still in the CPU's cache when it is scanned.
constexpr std::size_t NLX_BLOCK_SIZE = std::size_t{256} * 1024;
constexpr char NODELIST_NAME[] = "NODELIST.NLX";
constexpr char NODECHK_NAME[] = "nodechk";  // in its messages

// The program-wide values, in one place:
// The open index, open only during one lookup.
extern dos_binary_file nodelist_file;
// The argument vector as the program was started with it.
extern int nodechk_argc;
extern char** nodechk_argv;
// Set when some address of the command line is not in the index.
extern bool some_address_unlisted;

// Sets the argument vector and clears some_address_unlisted: what main
// does first, and what a test or a benchmark does before check_addresses.
void set_nodechk_arguments(int argc, char** argv);

// True when the console's text arrived; otherwise says so on standard
// error.
bool console_text_written();

// Whether zone:net/node is listed in NODELIST.NLX of the current directory:
// 1 or 0.  Opens, scans and closes the index; when it cannot be opened,
// writes the message on the console and ends the process with status 1.
int nodelist_has_node(std::uint16_t zone, std::uint16_t net, std::uint16_t node);

// Scans nodelist_file from its first word: 1 when it lists zone:net/node.
// A read error (not the end of the file) is no verdict: it writes the
// not-openable message on the console and ends the process with status 1.
int scan_nodelist_index(std::uint16_t zone, std::uint16_t net, std::uint16_t node);

// Checks every address of the argument vector and writes its verdict line.
void check_addresses();

#endif
