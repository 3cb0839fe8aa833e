#include "nodeinfo/internet_flags.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// The addresses as one text: "binkp host:port; ..." ("-" for no host, 0
// for no port), each with "<system" or "<phone" where the host came from
// one of those, "<ina" for an INA flag.
std::string shown(const std::vector<internet_address>& addresses) {
  std::ostringstream out;
  for (const internet_address& a : addresses) {
    if (out.tellp() > 0)
      out << "; ";
    out << a.protocol << ' ';
    if (!a.has_host)
      out << '-';
    else if (a.is_ipv6)
      out << '[' << a.host << ']';
    else
      out << a.host;
    out << ':' << a.port;
    switch (a.source) {
      case address_source::ina:
        out << " <ina";
        break;
      case address_source::system:
        out << " <system";
        break;
      case address_source::phone:
        out << " <phone";
        break;
      case address_source::flag:
      case address_source::none:
        break;
    }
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

std::string addresses_of(const char* flags, const char* system = "Some_BBS",
                         const char* phone = "-Unpublished-") {
  const std::vector<std::string_view> split_flags = split(flags);
  entry_reach entry;
  entry.system = system;
  entry.phone = phone;
  entry.flags = &split_flags;
  return shown(internet_addresses(&entry));
}

struct flag_case {
  const char* flags;  // as the entry's flag fields hold them
  const char* addresses;
};

// Forms seen in live nodelists (fsxNet, tqwNet, FidoNet) and those
// FTS-5001 allows, one rule a row.
constexpr flag_case FLAG_CASES[] = {
    // Each protocol and its default port; names in any case.
    {"CM,IBN", "binkp -:24554"},
    {"IFC", "ifcico -:60179"},
    {"IFT", "ftp -:21"},
    {"ITN", "telnet -:23"},
    {"IVM", "vmodem -:3141"},
    {"ibn:bbs.example.org:2", "binkp bbs.example.org:2"},
    {"IBNX,IBN2,XIBN,ICM,INA:x.example", ""},  // no protocol flag
    {"", ""},
    // A flag's own host, port, host:port, [IPv6], [IPv6]:port.
    {"IBN:bbs.example.org", "binkp bbs.example.org:24554"},
    {"IBN:bbs.example.org:24555", "binkp bbs.example.org:24555"},
    {"IBN:[2001:db8::1]", "binkp [2001:db8::1]:24554"},
    {"IBN:[2001:db8::1]:24556", "binkp [2001:db8::1]:24556"},
    {"IBN:2001:db8::1", "binkp [2001:db8::1]:24554"},  // bare IPv6: a host
    {"IBN:[::ffff:192.0.2.1]", "binkp [::ffff:192.0.2.1]:24554"},
    {"IBN:192.0.2.7:2", "binkp 192.0.2.7:2"},
    {"IBN:localhost", "binkp localhost:24554"},
    {"IBN:host:", "binkp host:24554"},  // an empty port is the default
    {"IBN:[2001:db8::1]:", "binkp [2001:db8::1]:24554"},
    {"ITN:[::1]:,INA:z.example", "telnet [::1]:23"},
    {"IBN:[::1]:00024556", "binkp [::1]:24556"},
    {"IBN:", "binkp -:24554"},
    {"IBN:own.example,INA:other.example", "binkp own.example:24554"},
    {"IBN:024554", "binkp -:24554"},  // all digits is a port, leading zeros and all
    {"IBN:0000000000000000000000024555,INA:z.example", "binkp z.example:24555 <ina"},
    {"IBN:065535", "binkp -:65535"},
    {"IBN:z.example:0023", "binkp z.example:23"},
    {"IBN::24555,INA:z.example", "binkp z.example:24555 <ina"},  // no host: a port
    // Without a host of its own: every INA host, in order (multihomed).
    {"CM,IBN,INA:bbs.example.org", "binkp bbs.example.org:24554 <ina"},
    {"INA:bbs.example.org,IBN", "binkp bbs.example.org:24554 <ina"},
    {"IBN:24556,INA:hub.example.org", "binkp hub.example.org:24556 <ina"},
    {"INA:a.example,INA:b.example,IBN", "binkp a.example:24554 <ina; binkp b.example:24554 <ina"},
    {"ITN:2023,INA:funtopia.example,IBN",
     "telnet funtopia.example:2023 <ina; binkp funtopia.example:24554 <ina"},
    {"INA:[2001:db8::2],INA:192.0.2.9,IBN",
     "binkp [2001:db8::2]:24554 <ina; binkp 192.0.2.9:24554 <ina"},
    {"INA:2001:db8::3,IBN", "binkp [2001:db8::3]:24554 <ina"},
    {"Ina:a.example,iBn", "binkp a.example:24554 <ina"},
    {"INA,IBN", "binkp -:24554"},  // a bare INA names no host (Pvt nodes)
    {"INA:,INA:b.example,IBN", "binkp b.example:24554 <ina"},
    {"INA:[2001:db8::2,IBN", "binkp -:24554"},  // the bracket left open
    {"IBN:192.0.2.255", "binkp 192.0.2.255:24554"},
    {"IBN:192.0.2.0001", "binkp -:0"},  // an octet of four digits
    {"INA:bad host,INA:x.example:24555,INA:c.example,IBN", "binkp c.example:24554 <ina"},
    // The same protocol, host and port twice is one address.
    {"INA:a.example,INA:A.EXAMPLE,IBN,IBN:a.example", "binkp a.example:24554 <ina"},
    {"IBN,IBN:24555,INA:a.example", "binkp a.example:24554 <ina; binkp a.example:24555 <ina"},
    {"IBN:x.example,IBN:x.example:24554", "binkp x.example:24554"},
    // A value in none of the forms: neither host nor port, never its text.
    {"ITN:host:23:extra", "telnet -:0"},
    {"IBN:24554:24555,INA:a.example", "binkp -:0"},
    {"IBN:[2001:db8::a:24554", "binkp -:0"},  // the bracket left open
    {"IBN:[2001:db8::a", "binkp -:0"},
    {"IBN:2001:db8::a:24554", "binkp -:0"},  // no IPv6 address
    {"IBN:99999", "binkp -:0"},
    {"IBN:065536", "binkp -:0"},
    {"IBN:0", "binkp -:0"},
    {"IBN:host:port", "binkp -:0"},
    {"IBN:999.0.2.1", "binkp -:0"},
    {"IBN:host:0", "binkp -:0"},
    {"IBN:[::1]x", "binkp -:0"},
    {"IBN:[]", "binkp -:0"},
    {"IBN:[bbs.example.org]", "binkp -:0"},
    {"IBN:bad host.example", "binkp -:0"},
    {"IBN:a;b.example", "binkp -:0"},  // would split binkd's host list
    {"IBN:-x.example", "binkp -:0"},
    {"IBN:x..example", "binkp -:0"},
    {"IBN:bbs.example.org.", "binkp -:0"},
    {"IBN:host\x1B]0;x", "binkp -:0"},
    {"IBN:99999999999999999999999999", "binkp -:0"},
    {"IBN:host:abc", "binkp -:0"},
    {"IBN:[::1]:abc", "binkp -:0"},
    {"IBN:[]:24556,INA:z.example", "binkp -:0"},  // no IPv6 address in the brackets
    {"IBN,IFC:60180,ITN:host.example:2323,IVM:[::1]:3142,INA:ina.example",
     "binkp ina.example:24554 <ina; ifcico ina.example:60180 <ina; telnet host.example:2323; "
     "vmodem [::1]:3142"},
};

TEST(InternetFlags, EveryFormOfTheFlagsGivesItsAddress) {
  for (const flag_case& c : FLAG_CASES)
    EXPECT_EQ(addresses_of(c.flags), c.addresses) << c.flags;
}

// Without an INA host, the system name when it is a host name, else the
// phone 000-a-b-c-d.
TEST(InternetFlags, WithoutAnInaHostTheSystemNameOrThePhone) {
  struct reach_case {
    const char* flags;
    const char* system;
    const char* phone;
    const char* addresses;
  };
  constexpr reach_case CASES[] = {
      {"IBN", "fido3.example.org", "-Unpublished-", "binkp fido3.example.org:24554 <system"},
      {"IBN:24555", "Fido3.Example.Org", "-Unpublished-", "binkp Fido3.Example.Org:24555 <system"},
      {"IBN", "-.sOUNDGARDEn.-", "-Unpublished-", "binkp -:24554"},
      {"IBN", "My_BBS", "-Unpublished-", "binkp -:24554"},
      {"IBN", "localhost", "-Unpublished-", "binkp -:24554"},  // one label is a BBS name
      {"IBN", "a.b-", "-Unpublished-", "binkp -:24554"},
      {"IBN", "192.0.2.5", "-Unpublished-", "binkp 192.0.2.5:24554 <system"},
      {"IBN", "192.0.2.256", "-Unpublished-", "binkp -:24554"},
      {"IBN", "bbs..example", "-Unpublished-", "binkp -:24554"},
      {"IBN", "My_BBS", "000-192-0-2-1", "binkp 192.0.2.1:24554 <phone"},
      {"IBN", "My_BBS", "000-192-000-002-010", "binkp 192.0.2.10:24554 <phone"},
      {"IBN", "fido3.example.org", "000-192-0-2-1", "binkp fido3.example.org:24554 <system"},
      {"IBN,INA:ina.example", "fido3.example.org", "000-192-0-2-1", "binkp ina.example:24554 <ina"},
      {"IBN:own.example", "fido3.example.org", "000-192-0-2-1", "binkp own.example:24554"},
      {"IBN", "My_BBS", "000-192-0-2-256", "binkp -:24554"},
      {"IBN", "My_BBS", "000-192-0-2", "binkp -:24554"},
      {"IBN", "My_BBS", "000-192-0-2-1-5", "binkp -:24554"},
      {"IBN", "My_BBS", "000-192-0-2-", "binkp -:24554"},
      {"IBN", "My_BBS", "000-1920-0-2-1", "binkp -:24554"},
      {"IBN", "My_BBS", "49-40-1234567", "binkp -:24554"},
      {"ITN:2323,IBN", "bbs.example.org", "-Unpublished-",
       "telnet bbs.example.org:2323 <system; binkp bbs.example.org:24554 <system"},
      {"CM", "bbs.example.org", "000-192-0-2-1", ""},  // no protocol flag, no address
  };
  for (const reach_case& c : CASES)
    EXPECT_EQ(addresses_of(c.flags, c.system, c.phone), c.addresses)
        << c.flags << " / " << c.system << " / " << c.phone;
}

TEST(InternetFlags, HostNamesAndIpv6Addresses) {
  EXPECT_TRUE(is_host_name("a.b", 2));
  EXPECT_TRUE(is_host_name(std::string(63, 'a') + ".b", 2));
  EXPECT_FALSE(is_host_name(std::string(64, 'a') + ".b", 2));
  const std::string label(63, 'a');
  EXPECT_TRUE(is_host_name(label + "." + label + "." + label + "." + std::string(61, 'b'), 2));
  EXPECT_FALSE(is_host_name(label + "." + label + "." + label + "." + std::string(62, 'b'), 2));
  EXPECT_FALSE(is_host_name("24554", 1));  // a last label of digits alone is no name
  EXPECT_FALSE(is_host_name("192.0.2.1", 2));
  EXPECT_TRUE(is_host_name("3com.example", 2));
  EXPECT_TRUE(is_host_name("x-1.example", 2));
  EXPECT_FALSE(is_host_name("x_1.example", 2));
  EXPECT_FALSE(is_host_name("", 1));
  for (const char* good : {"::", "::1", "1::", "2001:db8::1", "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7::",
                           "::ffff:192.0.2.1", "fe80::1:2:3:4:5:6", "ABCD::ef01"})
    EXPECT_TRUE(is_ipv6_address(good)) << good;
  for (const char* bad : {"", ":", ":1", "1:", "1:::2", "1::2::3", "1:2:3:4:5:6:7:8:9",
                          "1:2:3:4:5:6:7:8::", "12345::", "g::1", "::192.0.2.256",
                          "1.2.3.4::", "1:2:3:4:5:6:7:1.2.3.4", "[::1]"})
    EXPECT_FALSE(is_ipv6_address(bad)) << bad;
}

TEST(InternetFlags, EmailGatewaysAndIncomingIpv4) {
  struct other_case {
    const char* flags;
    const char* email;  // "PROTOCOL address; ..." ("-" for none)
    const char* gateways;
    bool incoming_ipv4;
  };
  constexpr other_case CASES[] = {
      {"CM,IBN", "", "", true},
      {"IMI:sysop@example.org", "IMI sysop@example.org", "", true},
      {"IEM:sysop@example.org,ITX,imi,IUC:other@example.org",
       "ITX sysop@example.org; IMI sysop@example.org; IUC other@example.org", "", true},
      {"ISE,EVY,EMA", "ISE -; EVY -; EMA -", "", true},
      {"IEM:,IEM:second@example.org,EMA:", "EMA second@example.org", "", true},
      {"IEM:only@example.org", "", "", true},  // IEM alone names no e-mail protocol
      {"GUUCP,CM,GFIDO2", "", "UUCP, FIDO2", true},
      {"G,GU:x,G-X,GX_Y", "", "", true},
      {"IBN,INO4", "", "", false},
      {"ino4", "", "", false},
      {"INO4:x,INO6", "", "", true},
  };
  for (const other_case& c : CASES) {
    const std::vector<std::string_view> flags = split(c.flags);
    std::string email;
    for (const email_address& e : email_addresses(flags))
      email += (email.empty() ? "" : "; ") + e.protocol + " " + (e.has_address ? e.address : "-");
    std::string gateways;
    for (const std::string& g : gateway_names(flags))
      gateways += (gateways.empty() ? "" : ", ") + g;
    EXPECT_EQ(email, c.email) << c.flags;
    EXPECT_EQ(gateways, c.gateways) << c.flags;
    EXPECT_EQ(takes_incoming_ipv4(flags), c.incoming_ipv4) << c.flags;
  }
}

}  // namespace
