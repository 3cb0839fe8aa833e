#include "nodeinfo/network.h"

#include <gtest/gtest.h>

namespace {

TEST(Network, TheNetworkThatAListsFirstLineNames) {
  struct line_case {
    const char* line;
    const char* network;
  };
  constexpr line_case CASES[] = {
      {";A FidoNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 22045", "fidonet"},
      {";A fsxNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 1234", "fsxnet"},
      {";A AmigaNet Pointlist for Friday", "amiganet"},
      {";A tqw_Net-2 NODELIST", "tqw_net-2"},
      {";A\tFidoNet\tNodelist", "fidonet"},
      {";A  Nodelist for Friday, January 2, 2026", ""},  // no name before "Nodelist"
      {";A Nodelist", ""},
      {";A Fixture Nodelist: every kind of entry", ""},
      {";A Fido Net Nodelist", ""},  // two words
      {";A My.Net Nodelist", ""},    // no domain
      {";A FidoNet", ""},
      {";AFidoNet Nodelist", ""},
      {";S FidoNet Nodelist", ""},
      {"; A FidoNet Nodelist", ""},
      {"Zone,2,Z,L,S,-,300", ""},
      {"", ""},
      {";A abcdefghijklmnopqrstuvwxyz012345 Nodelist", "abcdefghijklmnopqrstuvwxyz012345"},
      {";A abcdefghijklmnopqrstuvwxyz0123456 Nodelist", ""},  // 33 characters
  };
  for (const line_case& c : CASES)
    EXPECT_EQ(network_of_first_line(c.line), c.network) << c.line;
}

TEST(Network, ListArgumentsWithAndWithoutADomain) {
  struct argument_case {
    const char* arg;
    list_naming naming;
    const char* domain;
    const char* list;
  };
  constexpr argument_case CASES[] = {
      {"NODELIST", list_naming::plain, "", "NODELIST"},
      {"FidoNet=NODELIST.TXT", list_naming::with_domain, "fidonet", "NODELIST.TXT"},
      {"fsxnet=lists/FSXNET.TXT", list_naming::with_domain, "fsxnet", "lists/FSXNET.TXT"},
      {"a_b-c=x=y", list_naming::with_domain, "a_b-c", "x=y"},
      {"fidonet=", list_naming::with_domain, "fidonet", ""},
      {"./a=b", list_naming::plain, "", "./a=b"},
      {"dir/a=b", list_naming::plain, "", "dir/a=b"},
      {"=LIST", list_naming::bad_domain, "", "LIST"},
      {"my net=LIST", list_naming::bad_domain, "", "LIST"},
      {"fidonet.org=LIST", list_naming::bad_domain, "", "LIST"},
      {"abcdefghijklmnopqrstuvwxyz0123456=LIST", list_naming::bad_domain, "", "LIST"},
  };
  for (const argument_case& c : CASES) {
    std::string domain = "stale";
    std::string_view list;
    EXPECT_EQ(read_list_argument(c.arg, &domain, &list), c.naming) << c.arg;
    EXPECT_EQ(domain, c.domain) << c.arg;
    EXPECT_EQ(list, c.list) << c.arg;
  }
}

TEST(Network, AListAnswersItsOwnNetworkAndAnyWhenItsIsNotKnown) {
  EXPECT_TRUE(same_network("fidonet", "fidonet"));
  EXPECT_TRUE(same_network("fidonet", ""));
  EXPECT_TRUE(same_network("", "othernet"));
  EXPECT_FALSE(same_network("fidonet", "othernet"));
  EXPECT_EQ(domain_key("FidoNet"), "fidonet");
}

}  // namespace
