// binkd's node lines, made from nodelist entries, for a file that
// binkd.conf includes: "node 2:5020/1@fidonet host1;host2:12345 -".
//
// The domain is the list's network, when it is known; the hosts are the
// entry's binkp addresses with a known host, in order, each with its port
// when that is not binkp's 24554, an IPv6 address in brackets; the
// password is "-", so that the operator's own node line for the same node
// after the include keeps its password (binkd takes every field that is
// not "-" of a later line for the same node).  "-6" stands before the
// hosts of an entry that carries INO4: it takes no incoming IPv4.
//
// binkd 1.1 reads a line of at most 1024 characters, and a longer one
// stops it with an error in its configuration: a line keeps the hosts that
// fit in BINKD_LINE_SIZE, in order, and leaves out those after them.
#ifndef NODEINFO_BINKD_LINES_H
#define NODEINFO_BINKD_LINES_H

#include <string>

#include "nodeinfo/node_record.h"

enum class binkd_line {
  written,       // *line is set
  down_or_hold,  // left out: no mail is routed to a Down or Hold entry directly
  no_host,       // left out: no binkp address with a known host
};

// The longest line written, with room to spare below binkd's 1024.
constexpr std::size_t BINKD_LINE_SIZE = 1000;

// The line of the entry, when it is written; *hosts_left_out counts the
// hosts that did not fit in it.
binkd_line binkd_node_line(const node_record* record, std::string* line,
                           std::size_t* hosts_left_out);

#endif
