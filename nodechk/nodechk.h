// nodechk's main module: the nodelist index lookup and the command line.
#ifndef NODECHK_NODECHK_H
#define NODECHK_NODECHK_H

#include <cstdint>

#include "host/dos_file.h"

#include "nlx/nlx_scan.h"

// The index: 16-bit little-endian words (see nlx_scan.h).
// The index is read in blocks of this size, straight into the scan's
// buffer: large enough that a whole-index scan makes few reads, small
// enough that the block is still in the CPU's cache when it is scanned.
constexpr std::size_t NLX_BLOCK_SIZE = std::size_t{256} * 1024;
constexpr char NODELIST_NAME[] = "NODELIST.NLX";

// The open index, open only during one lookup.
extern dos_binary_file nodelist_file;

// The argument vector as the program was started with it.
extern int nodechk_argc;
extern char** nodechk_argv;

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
