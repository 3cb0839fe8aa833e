// The addresses nodeinfo is asked about: zone:net/node[.point][@domain],
// read strictly (a text that is not such an address is refused), with "*"
// for any net, node or point.
#ifndef NODEINFO_NODE_ADDRESS_H
#define NODEINFO_NODE_ADDRESS_H

#include <cstdint>
#include <string>
#include <string_view>

// A number of an address, or any value.
struct address_part {
  bool any = false;
  std::uint16_t value = 0;
};

struct node_query {
  std::uint16_t zone = 0;
  address_part net;
  address_part node;
  bool point_given = false;  // without it, points are not asked for
  address_part point;        // when given
  std::string domain;        // after '@', in lower case; "" when none is given
};

// Reads text as an address: the zone a number, net, node and point each a
// number from 0 to 65535 or "*"; the domain after '@', if any, is not
// empty, holds no blank, control character or second '@', and is kept in
// lower case.  False for any other text.
bool parse_node_query(std::string_view text, node_query* query);

// The address as nodeinfo shows it: "2:2448/1", "2:*/*", "2:2448/1.7",
// without its domain.
std::string query_text(const node_query* query);

// "2:2448/1", or with a point other than 0 "2:2448/1.7".
std::string address_text(std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                         std::uint16_t point);

// True when the entry zone:net/node.point (point 0 for a node) is one the
// query asks for.  A query without a point asks for nodes only; with one,
// for the points it names (".0" and ".*" take in the node itself).
bool query_matches(const node_query* query, std::uint16_t zone, std::uint16_t net,
                   std::uint16_t node, std::uint16_t point, bool is_point);

// True when entries of zone:net (nodes, or points of its nodes) can match.
bool query_takes_net(const node_query* query, std::uint16_t zone, std::uint16_t net);

// True when the query names one entry: no "*" in it.
bool query_is_exact(const node_query* query);

#endif
