#include "nodeinfo/record_output.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "nodeinfo/list_search.h"
#include "nodeinfo/test_fixture.h"

namespace {

node_record found(std::string_view list, const char* address) {
  search_request request;
  node_query q;
  EXPECT_TRUE(parse_node_query(address, &q));
  request.queries.push_back(q);
  const std::vector<std::string_view> text = {list};
  search_results results;
  search_list("NODELIST.360", &text, &request, &results);
  EXPECT_EQ(results.answers[0].size(), 1U) << address;
  return results.answers[0].empty() ? node_record{} : results.answers[0][0];
}

TEST(RecordOutput, JsonOfANodeAndOfAPoint) {
  const std::string list = fixture_list();
  node_record hafen = found(list, "2:2448/1");
  EXPECT_EQ(
      record_json(&hafen, false),
      R"({"address":"2:2448/1","domain":null,"listed":true,"status":"Node",)"
      R"("system":"Hafen BBS","location":"Hamburg DE","sysop":"Ada Sysop",)"
      R"("phone":"-Unpublished-","speed":300,)"
      R"("flags":["CM","ITN:2323","INA:hafen.example","IBN"],"internet":[)"
      R"({"protocol":"telnet","host":"hafen.example","port":2323,"source":"ina"},)"
      R"({"protocol":"binkp","host":"hafen.example","port":24554,"source":"ina"}],)"
      R"("email":[],"gateways":[],"incoming_ipv4":true,"zone":2,"region":24,"net":2448,"node":1,"point":0,"hub":"2:2448/100",)"
      R"("list":"NODELIST.360","line":8})");
  const node_record point = found(list, "2:2448/2.2");
  EXPECT_EQ(
      record_json(&point, false),
      R"({"address":"2:2448/2.2","domain":null,"listed":true,"status":"Point",)"
      R"("system":"Bert Laptop","location":"Hamburg DE","sysop":"Bert Sysop",)"
      R"("phone":"-Unpublished-","speed":300,"flags":["IBN:[2001:db8::2]"],"internet":[)"
      R"({"protocol":"binkp","host":"2001:db8::2","port":24554,"source":"flag"}],)"
      R"("email":[],"gateways":[],"incoming_ipv4":true,"zone":2,"region":null,"net":2448,"node":2,"point":2,"hub":null,)"
      R"("boss":"2:2448/2","list":"NODELIST.360","line":11})");
  const node_record zone = found(list, "2:2/0");
  EXPECT_NE(
      record_json(&zone, false).find(R"("region":null,"net":2,"node":0,"point":0,"hub":null,)"),
      std::string::npos);
  const node_record quiet = found(list, "2:2448/2");
  EXPECT_NE(record_json(&quiet, false)
                .find(R"({"protocol":"binkp","host":null,"port":24554,"source":null})"),
            std::string::npos);
  const node_record away = found(list, "2:2448/4");
  EXPECT_NE(record_json(&away, false).find(R"("speed":null,"flags":["CM"])"), std::string::npos);
  const node_record nord = found(list, "2:240/7");
  EXPECT_NE(record_json(&nord, false).find(R"("speed":"V34")"), std::string::npos);
  EXPECT_EQ(unlisted_json("2:*/9", "", false),
            R"({"address":"2:*/9","domain":null,"listed":false})");
  EXPECT_EQ(unlisted_json("2:2448/9", "fidonet", false),
            R"({"address":"2:2448/9","domain":"fidonet","listed":false})");
}

TEST(RecordOutput, JsonTextIsUtf8WithControlsEscaped) {
  const std::string list =
      "Zone,2,Z,L,S,-,300\r\n"
      ",1,Caf\xC3\xA9_\xFF\x80,M\xC3\xBCnchen,Esc\x1B[31m_Sysop,C1\xC2\x9B"
      "1m\x7F\xC2\xA0,300,"
      "U\xE2\x82\xAC\r\n";
  const node_record r = found(list, "2:2/1");
  const std::string j = record_json(&r, false);
  EXPECT_NE(j.find("\"system\":\"Caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD\""), std::string::npos) << j;
  EXPECT_NE(j.find("\"location\":\"M\xC3\xBCnchen\""), std::string::npos) << j;
  EXPECT_NE(j.find(R"("sysop":"Esc\u001b[31m Sysop")"), std::string::npos) << j;
  // DEL and the C1 controls (the CSI here) escaped as vesk escapes them,
  // into a pipe too; the character after them stays.
  EXPECT_NE(j.find("\"phone\":\"C1\\u009b1m\\u007f\xC2\xA0\""), std::string::npos) << j;
  EXPECT_EQ(nlohmann::json::parse(j)["phone"],
            "C1\xC2\x9B"
            "1m\x7F\xC2\xA0");
  const std::string ascii = record_json(&r, true);
  EXPECT_NE(ascii.find(R"("system":"Caf\u00e9 \ufffd\ufffd")"), std::string::npos) << ascii;
  EXPECT_NE(ascii.find(R"("phone":"C1\u009b1m\u007f\u00a0")"), std::string::npos) << ascii;
  EXPECT_NE(ascii.find(R"("flags":["U\u20ac"])"), std::string::npos) << ascii;
}

TEST(RecordOutput, TextBlockOfANode) {
  const node_record r = found(fixture_list(), "2:2448/1");
  temp_dir dir;
  const std::string path = dir.file("out");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  put_record_text(f, &r);
  put_unlisted_text(f, "2:2448/9", "NODELIST.360");
  std::fclose(f);
  EXPECT_EQ(read_file(path),
            "2:2448/1  Node\n"
            "  system    Hafen BBS\n"
            "  location  Hamburg DE\n"
            "  sysop     Ada Sysop\n"
            "  phone     -Unpublished-\n"
            "  speed     300\n"
            "  flags     CM,ITN:2323,INA:hafen.example,IBN\n"
            "  internet  telnet hafen.example:2323\n"
            "  internet  binkp hafen.example:24554\n"
            "  route     zone 2, region 24, host 2:2448/0, hub 2:2448/100\n"
            "  list      NODELIST.360 line 8\n"
            "2:2448/9  not listed in NODELIST.360\n");
}

std::string text_of(const node_record* r) {
  temp_dir dir;
  const std::string path = dir.file("out");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f == nullptr)
    return "";
  put_record_text(f, r);
  std::fclose(f);
  return read_file(path);
}

// The route and internet lines of each kind of entry: a Zone or Region
// line names no host; an IPv6 host is shown in brackets before its port,
// however the flag wrote it (JSON gives the bare address); a host or port
// that is not known is said so (null in JSON), and a speed of more digits
// than a JSON reader takes for sure stays text.
TEST(RecordOutput, TextRoutesAndInternetLinesOfEveryKind) {
  const std::string list =
      "Zone,2,Z,L,S,-,300,IBN:2001:db8::1\r\n"
      "Region,24,R,L,S,-,300,INA:2001:db8::5,ITN:2323\r\n"
      "Host,2448,N,L,S,-,300,IBN:[2001:db8::6]:24556\r\n"
      "Hub,100,H,L,S,-,300,IBN:hub.example\r\n"
      ",1,Node,L,S,-,300\r\n"
      "Point,7,P,L,S,-,300\r\n"
      ",2,Odd,L,S,-,999999999,IBN:[bracketed.example]:0,ITN\r\n"
      ",3,Fast,L,S,-,4294967296\r\n";
  struct text_case {
    const char* address;
    std::string lines;  // the internet and route lines of its block
    std::string json;   // a part of its JSON
  };
  const std::string hub_route = "  route     zone 2, region 24, host 2:2448/0, hub 2:2448/100\n";
  const std::vector<text_case> cases = {
      {"2:2/0", "  internet  binkp [2001:db8::1]:24554\n  route     zone 2\n",
       R"("host":"2001:db8::1","port":24554)"},
      {"2:24/0", "  internet  telnet [2001:db8::5]:2323\n  route     zone 2, region 24\n",
       R"("host":"2001:db8::5")"},
      {"2:2448/0",
       "  internet  binkp [2001:db8::6]:24556\n  route     zone 2, region 24, host 2:2448/0\n",
       R"("host":"2001:db8::6","port":24556)"},
      {"2:2448/100", "  internet  binkp hub.example:24554\n" + hub_route,
       R"("host":"hub.example")"},
      {"2:2448/1", hub_route, R"("internet":[])"},
      {"2:2448/1.7", "  route     zone 2, boss 2:2448/1\n", R"("hub":null,"boss":"2:2448/1")"},
      {"2:2448/2",
       "  internet  binkp (no host):(no port)\n  internet  telnet (no host):23\n" + hub_route,
       R"("speed":999999999,)"
       R"("flags":["IBN:[bracketed.example]:0","ITN"],"internet":[)"
       R"({"protocol":"binkp","host":null,"port":null,"source":null},)"
       R"({"protocol":"telnet","host":null,"port":23,"source":null}])"},
      {"2:2448/3", hub_route, R"("speed":"4294967296")"},
  };
  for (const text_case& c : cases) {
    const node_record r = found(list, c.address);
    const std::string text = text_of(&r);
    const std::size_t from = text.find("  flags");
    const std::size_t to = text.find("  list");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << text;
    const std::size_t after_flags = text.find('\n', from) + 1;
    EXPECT_EQ(text.substr(after_flags, to - after_flags), c.lines) << c.address;
    EXPECT_NE(record_json(&r, false).find(c.json), std::string::npos) << c.address << "\n"
                                                                      << record_json(&r, false);
  }
}

// What the flags say beyond the protocol flags' own hosts: where a host
// came from, the e-mail addresses, the gateways, no incoming IPv4; and the
// network of the list beside the address.
TEST(RecordOutput, SourcesEmailGatewaysAndTheNetwork) {
  const std::string list =
      "Zone,2,Z,L,S,-,300\r\n"
      ",1,bbs.example.org,L,S,-,300,IBN,ITN:2323,INO4,IEM:sysop@example.org,IMI,"
      "ITX:other@example.org,EVY,GUUCP,GFIDO\r\n"
      ",2,My_BBS,L,S,000-192-0-2-1,300,IBN,ITN:host:23:extra\r\n";
  node_record system = found(list, "2:2/1");
  system.domain = "fidonet";
  const std::string text = text_of(&system);
  EXPECT_EQ(text.substr(0, text.find('\n')), "2:2/1@fidonet  Node");
  const std::size_t from = text.find("  internet");
  EXPECT_EQ(text.substr(from, text.find("  route") - from),
            "  internet  binkp bbs.example.org:24554 (from the system name)\n"
            "  internet  telnet bbs.example.org:2323 (from the system name)\n"
            "  internet  no incoming IPv4\n"
            "  email     IMI sysop@example.org\n"
            "  email     ITX other@example.org\n"
            "  email     EVY sysop@example.org\n"
            "  gateway   UUCP, FIDO\n");
  const std::string j = record_json(&system, false);
  EXPECT_EQ(j.substr(0, j.find(",\"listed\"")), R"({"address":"2:2/1","domain":"fidonet")");
  EXPECT_NE(j.find(R"("internet":[{"protocol":"binkp","host":"bbs.example.org","port":24554,)"
                   R"("source":"system"},)"),
            std::string::npos)
      << j;
  EXPECT_NE(j.find(R"("email":[{"protocol":"IMI","address":"sysop@example.org"},)"
                   R"({"protocol":"ITX","address":"other@example.org"},)"
                   R"({"protocol":"EVY","address":"sysop@example.org"}],)"
                   R"("gateways":["UUCP","FIDO"],"incoming_ipv4":false,)"),
            std::string::npos)
      << j;

  const node_record phone = found(list, "2:2/2");
  const std::string phone_text = text_of(&phone);
  EXPECT_NE(phone_text.find("  internet  binkp 192.0.2.1:24554 (from the phone)\n"
                            "  internet  telnet (no host):(no port)\n  route"),
            std::string::npos)
      << phone_text;
  EXPECT_NE(record_json(&phone, false)
                .find(R"({"protocol":"binkp","host":"192.0.2.1","port":24554,"source":"phone"},)"
                      R"({"protocol":"telnet","host":null,"port":null,"source":null}],)"
                      R"("email":[],"gateways":[],"incoming_ipv4":true,)"),
            std::string::npos);
}

}  // namespace
