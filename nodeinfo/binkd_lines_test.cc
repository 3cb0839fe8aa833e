#include "nodeinfo/binkd_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nodeinfo/list_search.h"

namespace {

TEST(BinkdLines, OneLinePerEntryWithItsBinkpHostsOrWhyItIsLeftOut) {
  const std::string list =
      "Zone,2,Z,L,S,-,300\r\n"
      "Host,5020,N,L,S,-,300,CM,IBN:host.example\r\n"
      ",1,A,L,S,-,300,IBN:a.example,ITN:t.example,IBN:b.example:12345\r\n"
      ",2,B,L,S,-,300,INA:[2001:db8::1],INA:192.0.2.2,IBN:24555,INO4\r\n"
      "Pvt,3,P,L,S,-,300,INA:p.example,IBN\r\n"
      "Down,4,D,L,S,-,300,IBN:d.example\r\n"
      "Hold,5,H,L,S,-,300,IBN:h.example\r\n"
      ",6,T,L,S,-,300,ITN:t.example\r\n"
      ",7,Bare,L,S,-,300,IBN\r\n"
      ",8,Bad,L,S,-,300,IBN:24554:24555,INA:x.example\r\n"
      ",9,bbs.example.org,L,S,-,300,IBN:024554\r\n"
      ",10,My_BBS,L,S,000-192-0-2-10,300,IBN,IBN:2001:db8::a\r\n"
      "Boss,2:5020/1\r\n"
      ",5,Point,L,S,-,300,IBN:point.example\r\n";
  struct line_case {
    const char* address;
    const char* domain;
    binkd_line verdict;
    const char* line;
  };
  const std::vector<line_case> cases = {
      {"2:5020/0", "fidonet", binkd_line::written, "node 2:5020/0@fidonet host.example -"},
      {"2:5020/1", "fidonet", binkd_line::written,
       "node 2:5020/1@fidonet a.example;b.example:12345 -"},
      {"2:5020/1", "", binkd_line::written, "node 2:5020/1 a.example;b.example:12345 -"},
      {"2:5020/2", "fsxnet", binkd_line::written,
       "node 2:5020/2@fsxnet -6 [2001:db8::1]:24555;192.0.2.2:24555 -"},
      {"2:5020/3", "fidonet", binkd_line::written, "node 2:5020/3@fidonet p.example -"},
      {"2:5020/4", "fidonet", binkd_line::down_or_hold, ""},
      {"2:5020/5", "fidonet", binkd_line::down_or_hold, ""},
      {"2:5020/6", "fidonet", binkd_line::no_host, ""},
      {"2:5020/7", "fidonet", binkd_line::no_host, ""},
      {"2:5020/8", "fidonet", binkd_line::no_host, ""},
      {"2:5020/9", "fidonet", binkd_line::written, "node 2:5020/9@fidonet bbs.example.org -"},
      {"2:5020/10", "fidonet", binkd_line::written,
       "node 2:5020/10@fidonet 192.0.2.10;[2001:db8::a] -"},
      {"2:5020/1.5", "fidonet", binkd_line::written, "node 2:5020/1.5@fidonet point.example -"},
  };
  const std::vector<std::string_view> text = {list};
  for (const line_case& c : cases) {
    search_request request;
    node_query q;
    ASSERT_TRUE(parse_node_query(c.address, &q));
    request.queries.push_back(q);
    request.list_domain = c.domain;
    search_results results;
    search_list("LIST", &text, &request, &results);
    ASSERT_EQ(results.answers[0].size(), 1U) << c.address;
    std::string line;
    std::size_t left_out = 9;
    EXPECT_EQ(binkd_node_line(&results.answers[0][0], &line, &left_out), c.verdict) << c.address;
    EXPECT_EQ(line, c.line) << c.address;
    EXPECT_EQ(left_out, 0U) << c.address;
  }
}

// binkd stops at a line longer than it reads: the hosts that do not fit are
// left out, the first ones kept in order.
TEST(BinkdLines, ALineKeepsTheHostsThatFitInWhatBinkdReads) {
  std::string list = "Zone,2,Z,L,S,-,300\r\nHost,5020,N,L,S,-,300\r\n,1,Many,L,S,-,300,IBN";
  std::vector<std::string> hosts;
  for (int i = 0; i < 30; ++i) {
    hosts.push_back("h" + std::to_string(100 + i) + "." + std::string(40, 'x') + ".example.org");
    list += ",INA:" + hosts.back();
  }
  list += "\r\n";
  const std::vector<std::string_view> text = {list};
  search_request request;
  node_query q;
  ASSERT_TRUE(parse_node_query("2:5020/1", &q));
  request.queries.push_back(q);
  request.list_domain = "fidonet";
  search_results results;
  search_list("LIST", &text, &request, &results);
  ASSERT_EQ(results.answers[0].size(), 1U);
  std::string line;
  std::size_t left_out = 0;
  ASSERT_EQ(binkd_node_line(&results.answers[0][0], &line, &left_out), binkd_line::written);
  // 57 characters a host, and a ;: 16 fit after "node 2:5020/1@fidonet ".
  std::string expected = "node 2:5020/1@fidonet ";
  for (std::size_t i = 0; i < 16; ++i)
    expected += (i == 0 ? "" : ";") + hosts[i];
  EXPECT_EQ(line, expected + " -");
  EXPECT_LE(line.size(), BINKD_LINE_SIZE);
  EXPECT_EQ(left_out, 14U);
}

}  // namespace
