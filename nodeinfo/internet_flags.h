// What the flags of a nodelist entry say about reaching the node over the
// internet (FTS-5001): its addresses for each protocol, its e-mail
// addresses, the networks it is a gateway to, and whether it takes
// incoming IPv4 connections.
//
// A protocol flag (IBN, IFC, IFT, ITN, IVM) carries, after its colon, a
// port (all digits), a host, host:port, [IPv6] or [IPv6]:port; a host is
// a host name (labels of letters, digits and hyphens, as RFC 1123 has
// them), an IPv4 address or an IPv6 address, bare or in brackets.  A flag
// with its own host gives that address.  One without gives an address for
// each INA:host flag of the entry, in their order (a node reachable at
// several hosts); without any, the system name when it is a host name of
// two labels or more, else the phone when it is 000-a-b-c-d (the IPv4
// address a.b.c.d), else an address whose host is not known.  A value in
// none of these forms gives neither host nor port: nothing of its text is
// taken for a host.  The same protocol, host and port twice is one
// address.  Flag names are compared without regard to case.
#ifndef NODEINFO_INTERNET_FLAGS_H
#define NODEINFO_INTERNET_FLAGS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct internet_protocol {
  std::string_view flag;  // "IBN"
  std::string_view name;  // "binkp"
  std::uint16_t default_port;
};

constexpr internet_protocol INTERNET_PROTOCOLS[] = {
    {"IBN", "binkp", 24554}, {"IFC", "ifcico", 60179}, {"IFT", "ftp", 21},
    {"ITN", "telnet", 23},   {"IVM", "vmodem", 3141},
};

constexpr std::uint16_t BINKP_PORT = 24554;

// Where an address's host came from.
enum class address_source : unsigned char {
  none,    // no host is known
  flag,    // the protocol flag's own value
  ina,     // an INA flag
  system,  // the system name, a host name
  phone,   // the phone 000-a-b-c-d
};

struct internet_address {
  std::string_view protocol;  // "binkp", one of INTERNET_PROTOCOLS' names
  bool has_host = false;
  std::string host;        // an IPv6 address without its brackets
  bool is_ipv6 = false;    // the host is an IPv6 address
  std::uint16_t port = 0;  // 0 when not known (a malformed value)
  address_source source = address_source::none;
};

// The fields of an entry that its addresses come from; the views point
// into the entry's text.
struct entry_reach {
  std::string_view system;  // as written, underscores and all
  std::string_view phone;
  const std::vector<std::string_view>* flags = nullptr;
};

// The addresses that the protocol flags give, in flag order.
std::vector<internet_address> internet_addresses(const entry_reach* entry);

// An e-mail address of an ITX, IUC, IMI, ISE, EVY or EMA flag.
struct email_address {
  std::string protocol;  // the flag's name in upper case: "IMI"
  bool has_address = false;
  std::string address;  // after the flag's colon, else the IEM flag's value
};

std::vector<email_address> email_addresses(const std::vector<std::string_view>& flags);

// The names of the gateway flags (G followed by letters and digits, no
// colon), in flag order: "UUCP" for GUUCP.
std::vector<std::string> gateway_names(const std::vector<std::string_view>& flags);

// False when the entry carries INO4: it takes no incoming IPv4 connection.
bool takes_incoming_ipv4(const std::vector<std::string_view>& flags);

// Host name rules (RFC 1123): labels of 1 to 63 letters, digits and
// hyphens, none beginning or ending with a hyphen, separated by dots, at
// most 253 characters in all; at least min_labels of them.  The last label
// is not all digits (RFC 3696), so that no port or IPv4 address passes for
// a name.
bool is_host_name(std::string_view text, std::size_t min_labels);

// An IPv4 address in dotted decimal, each part 0 to 255 in one to three
// digits.
bool is_ipv4_address(std::string_view text);

// An IPv6 address in text form (RFC 4291): eight groups of one to four
// hex digits, "::" for one run of zero groups, the last two groups
// possibly written as an IPv4 address.
bool is_ipv6_address(std::string_view text);

#endif
