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
#ifndef NODEINFO_BINKD_LINES_H
#define NODEINFO_BINKD_LINES_H

#include <string>

#include "nodeinfo/node_record.h"

enum class binkd_line {
  written,       // *line is set
  down_or_hold,  // left out: no mail is routed to a Down or Hold entry directly
  no_host,       // left out: no binkp address with a known host
};

binkd_line binkd_node_line(const node_record* record, std::string* line);

#endif
