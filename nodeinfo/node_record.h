// What nodeinfo tells about one entry of a nodelist or a pointlist: its
// fields, its internet addresses, where it stands in the network (zone,
// region, net, hub, or the boss of a point) and where it was found.
#ifndef NODEINFO_NODE_RECORD_H
#define NODEINFO_NODE_RECORD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodeinfo/internet_flags.h"
#include "nodelist/entry_reader.h"

struct node_record {
  std::string address;  // "2:2448/1", "2:2448/1.7"
  std::string domain;   // the network of the list, in lower case; "" when not known
  std::string_view
      status;          // "Zone", "Region", "Host", "Hub", "Pvt", "Hold", "Down", "Node", "Point"
  std::string system;  // underscores shown as blanks
  std::string location;
  std::string sysop;
  std::string phone;  // as written
  bool has_speed = false;
  bool speed_is_number = false;  // the field is all digits
  std::string speed;             // as written
  std::vector<std::string> flags;
  std::vector<internet_address> internet;
  std::vector<email_address> email;
  std::vector<std::string> gateways;  // "UUCP" for GUUCP
  bool incoming_ipv4 = true;          // false for an entry with INO4
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;  // 0 for nodes
  bool has_region = false;
  std::uint16_t region = 0;
  std::string hub;  // "" when there is none
  bool is_point = false;
  std::string boss;  // of a point
  std::string list;  // the file the entry came from
  unsigned long line = 0;
};

// The fields of an entry's line as split at its commas: keyword, number,
// system, location, sysop, phone, speed, flags...; each without blanks
// around it.  The views point into text.
std::vector<std::string_view> entry_fields(std::string_view text);

// The sysop field (the fifth) of an entry's line, as written.
std::string_view entry_sysop_field(std::string_view text);

// The most flags a record keeps: the first this many that are not empty.
// Real entries carry a few dozen at most; the fields after them are not
// kept, so that a line of millions of commas costs no more memory than
// its own text.
constexpr std::size_t MAX_KEPT_FLAGS = 256;

// Fills the fields of *record from an entry's line: system, location,
// sysop, phone, speed, flags (at most MAX_KEPT_FLAGS), and what the flags
// kept say of the node's internet addresses, e-mail, gateways and IPv4.
void read_record_fields(std::string_view text, node_record* record);

// The status of an entry of the nodelist proper ("Node" for no keyword),
// or of a point ("Point", or Pvt, Hold or Down when that is its keyword).
std::string_view entry_status(nodelist_keyword keyword, bool is_point);

// Text as nodeinfo compares sysop names: underscores read as blanks,
// ASCII letters in lower case.
std::string folded_name(std::string_view text);

#endif
