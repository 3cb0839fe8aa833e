#include "nodeinfo/internet_flags.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// The addresses as one text: "binkp host:port; ..." ("-" for no host, 0
// for no port).
std::string shown(const std::vector<internet_address>& addresses) {
  std::ostringstream out;
  for (const internet_address& a : addresses) {
    if (out.tellp() > 0)
      out << "; ";
    out << a.protocol << ' ';
    if (!a.has_host)
      out << '-';
    else if (a.bracketed)
      out << '[' << a.host << ']';
    else
      out << a.host;
    out << ':' << a.port;
  }
  return out.str();
}

std::vector<std::string_view> split(std::string_view flags) {
  std::vector<std::string_view> out;
  while (!flags.empty()) {
    const std::size_t comma = flags.find(',');
    out.push_back(flags.substr(0, comma));
    if (comma == std::string_view::npos)
      break;
    flags.remove_prefix(comma + 1);
  }
  return out;
}

struct flag_case {
  const char* flags;  // as the entry's flag fields hold them
  const char* addresses;
};

// Forms seen in live nodelists (fsxNet, tqwNet, FidoNet) and those
// FTS-5001 allows.
constexpr flag_case FLAG_CASES[] = {
    {"CM,IBN", "binkp -:24554"},
    {"CM,IBN,INA:bbs.example.org", "binkp bbs.example.org:24554"},
    {"INA:bbs.example.org,IBN", "binkp bbs.example.org:24554"},
    {"IBN:24556,INA:hub.example.org", "binkp hub.example.org:24556"},
    {"IBN:bbs.example.org", "binkp bbs.example.org:24554"},
    {"IBN:bbs.example.org:24555", "binkp bbs.example.org:24555"},
    {"IBN:[2001:db8::1]", "binkp [2001:db8::1]:24554"},
    {"IBN:[2001:db8::1]:24556", "binkp [2001:db8::1]:24556"},
    {"IBN:[2001:db8::1]:", "binkp [2001:db8::1]:24554"},
    {"IBN:2001:db8::1", "binkp 2001:db8::1:24554"},  // bare IPv6: a host
    {"IBN:host:", "binkp host:24554"},
    {"IBN:", "binkp -:24554"},
    {"IFC", "ifcico -:60179"},
    {"ITN", "telnet -:23"},
    {"IVM", "vmodem -:3141"},
    {"ITN:2323,INA:bbs.example.org", "telnet bbs.example.org:2323"},
    {"CM,ITN,INA:bbs.erb.pw,IBN,U,MY,ZT:886642e222",
     "telnet bbs.erb.pw:23; binkp bbs.erb.pw:24554"},
    {"ITN:2023,INA:funtopia.example,IBN",
     "telnet funtopia.example:2023; binkp funtopia.example:24554"},
    {"ibn:bbs.example.org:2", "binkp bbs.example.org:2"},  // names in any case
    {"Ina:a.example,iBn", "binkp a.example:24554"},
    {"IBN,INA:first.example,INA:second.example", "binkp first.example:24554"},
    {"INA,IBN", "binkp -:24554"},  // a bare INA names no host (Pvt nodes)
    {"INA:,INA:b.example,IBN", "binkp b.example:24554"},
    {"INA:[2001:db8::2],IBN", "binkp [2001:db8::2]:24554"},
    {"IBN:own.example,INA:other.example", "binkp own.example:24554"},
    {"IBN:99999", "binkp -:0"},       // not a port
    {"IBN:024554", "binkp -:24554"},  // all digits is a port, leading zeros and all
    {"IBN:0000000000000000000000024555,INA:z.example", "binkp z.example:24555"},
    {"IBN:065535", "binkp -:65535"},
    {"IBN:065536", "binkp -:0"},
    {"IBN:99999999999999999999999999", "binkp -:0"},
    {"IBN:z.example:0023", "binkp z.example:23"},
    {"IBN:[::1]:00024556", "binkp [::1]:24556"},
    {"IBN:0", "binkp -:0"},
    {"IBN:host:port", "binkp host:0"},
    {"IBN:host:0", "binkp host:0"},
    {"IBN:host:abc", "binkp host:0"},
    {"IBN:[::1]:abc", "binkp [::1]:0"},
    {"IBN:[]", "binkp -:24554"},                              // no host in the brackets
    {"IBN:[]:24556,INA:z.example", "binkp z.example:24556"},  // the INA's host
    {"IBN::24555,INA:z.example", "binkp z.example:24555"},    // an empty host
    {"ITN:[::1]:,INA:z.example", "telnet [::1]:23"},
    {"IBN:[::1]x", "binkp [::1]:0"},
    {"IBNX,IBN2,XIBN,ICM,IFT,INA:x.example", ""},  // no I-flag of the four
    {"", ""},
    {"IBN,IFC:60180,ITN:host.example:2323,IVM:[::1]:3142,INA:ina.example",
     "binkp ina.example:24554; ifcico ina.example:60180; telnet host.example:2323; vmodem "
     "[::1]:3142"},
};

TEST(InternetFlags, EveryFormOfTheFlagsGivesItsAddress) {
  for (const flag_case& c : FLAG_CASES)
    EXPECT_EQ(shown(internet_addresses(split(c.flags))), c.addresses) << c.flags;
}

}  // namespace
