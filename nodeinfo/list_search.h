// Searching the entries of nodelists and pointlists for addresses or for a
// sysop's name, in one pass over each list for everything asked.
//
// The entries are the lines that mknlx compiles, read by the same reader
// (nodelist/entry_reader.h), and the points of both pointlist forms:
// - a Zone line is zone:zone/0, a Region line zone:region/0, a Host line
//   zone:net/0, other lines are node numbers in the current net;
// - "Boss,zone:net/node" is followed by its points (keyword none, Pvt,
//   Hold or Down, then the point number), up to the next Boss line or any
//   Zone, Region or Host line;
// - a Boss line's address may carry the point .0, as old pointlists write
//   it ("Boss,2:240/2188.0");
// - a Point line is a point of the nearest entry above it that is not
//   itself a point: inside a Boss section, the boss (none when a refused
//   line stands between them).
// The route: region is the number of the last Region line in the zone
// (none before one, and for a Zone line); hub the last Hub line since the
// last Zone, Region or Host line (a Hub line's own hub is itself; none for
// Zone, Region and Host lines; none after a refused Hub line, up to the
// next good Hub, Host, Region or Zone line).  Points have neither; they have a boss.
#ifndef NODEINFO_LIST_SEARCH_H
#define NODEINFO_LIST_SEARCH_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodeinfo/node_address.h"
#include "nodeinfo/node_record.h"
#include "nodelist/entry_reader.h"

struct search_request {
  std::vector<node_query> queries;
  bool by_sysop = false;
  std::string sysop;  // folded_name of the text looked for
  // Every entry of the lists, as an address of each list's network: for
  // binkd's node lines of a whole list.  The records go to take_entry.
  bool every_entry = false;
  void (*take_entry)(void* context, node_record* record) = nullptr;
  void* take_context = nullptr;
  // For a sysop search or every entry, keep the addresses of the list
  // searched, for the lists after it (false for the last list: nothing
  // comes to ask).
  bool keep_addresses = true;
  // The network of the list searched now, in lower case ("" when not
  // known): a query with a domain is open only in lists of its network and
  // lists whose network is not known, and the records carry it.
  std::string_view list_domain;
};

// The addresses of a list searched (address_key), sorted, and its network.
struct searched_addresses {
  std::string domain;
  std::vector<std::uint64_t> keys;
};

// What the lists gave so far: for each query, the entries that answer it
// (an exact address: the first entry that lists it, in the first list
// that does; a pattern: every match, in list order, but of an address
// that an earlier list of the same network gave, only that list's
// entries); for a sysop search, every entry that matches, of the
// addresses no earlier list of the same network has (same_network).
struct search_results {
  std::vector<std::vector<node_record>> answers;  // one per query
  std::vector<node_record> sysop_matches;
  // For a sysop search or every entry, the addresses of the lists
  // searched with keep_addresses.
  std::vector<searched_addresses> searched;
};

// One number for zone:net/node.point (point 0 for a node).
constexpr std::uint64_t address_key(std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                                    std::uint16_t point) {
  return (std::uint64_t{zone} << 48) | (std::uint64_t{net} << 32) | (std::uint64_t{node} << 16) |
         point;
}

// Searches one list for what is asked and still open, reading its entries
// with *reader (started on the list), and adds what it finds to *results
// (sized by the first call).  list_name is what the records name as their
// list.  The reader may stop before the end of the list once every
// address asked is answered, but not before the list's first Zone line or
// Boss line.  True when the list has either; false for a list that gives
// no entry at all (empty, binary data, an index, a pointlist of Point
// lines with no Zone line above them), which mknlx refuses as it compiles
// no Zone line of it.  (A pointlist of the Boss form needs no Zone line.)
bool search_entries(std::string_view list_name, nodelist_reader* reader,
                    const search_request* request, search_results* results);

// The same for a list whose text is in memory, in pieces.
bool search_list(std::string_view list_name, const std::vector<std::string_view>* text,
                 const search_request* request, search_results* results);

#endif
