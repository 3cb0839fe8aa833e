// The internet addresses of a node, from the flags of its nodelist entry
// (FTS-5001): one per IBN, IFC, ITN or IVM flag, in flag order.
//
// A flag's value after its colon is a port (all digits), a host, host:port,
// [IPv6] or [IPv6]:port.  Without a host the value of the first INA:host
// flag stands in; without a port the protocol's default.  Flag names are
// compared without regard to case.
#ifndef NODEINFO_INTERNET_FLAGS_H
#define NODEINFO_INTERNET_FLAGS_H

#include <cstdint>
#include <string_view>
#include <vector>

struct internet_protocol {
  std::string_view flag;  // "IBN"
  std::string_view name;  // "binkp"
  std::uint16_t default_port;
};

constexpr internet_protocol INTERNET_PROTOCOLS[] = {
    {"IBN", "binkp", 24554},
    {"IFC", "ifcico", 60179},
    {"ITN", "telnet", 23},
    {"IVM", "vmodem", 3141},
};

struct internet_address {
  std::string_view protocol;  // "binkp"
  bool has_host = false;
  std::string_view host;   // without the brackets of an IPv6 address
  bool bracketed = false;  // the host was written [IPv6]
  // 0 when the flag's port is not a number from 1 to 65535.
  std::uint16_t port = 0;
};

// The addresses that the flags give, in flag order; the views point into
// the flags' text.
std::vector<internet_address> internet_addresses(const std::vector<std::string_view>& flags);

#endif
