#include "nodechk/fido_addr.h"

#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr unsigned W = FIDO_WILDCARD;

struct parse_case {
  const char* text;
  unsigned zone, net, node, point;
  const char* domain;
};

// How given texts must parse; W is the wildcard.
constexpr parse_case PARSE_CASES[] = {
    {"1:2/3", 1, 2, 3, 0, ""},
    {"2/3", 0, 2, 3, 0, ""},
    {"3", 0, 0, 3, 0, ""},
    {"12/3", 0, 12, 3, 0, ""},
    {"1:2/3.4@fidonet", 1, 2, 3, 4, "fidonet"},
    {"", 0, 0, 0, 0, ""},
    {"*", 0, 0, 0, 0, ""},
    {"*:1/2", W, W, W, 0, ""},
    {"*:1/2.3", W, W, W, W, ""},
    {"1:*/3", 1, W, W, 0, ""},
    {"1:*2/3", 1, W, W, 0, ""},
    {"1:2*/3", 1, 2, 3, 0, ""},
    {"1:2/*", 1, 2, W, 0, ""},
    {"1:2/*.4", 1, 2, W, W, ""},
    {"1:2/3.*", 1, 2, 3, W, ""},
    {"*/5", 0, W, W, 0, ""},
    {"1:2", 1, 0, 1, 0, ""},
    {"abc", 0, 0, 0, 0, ""},
    {"1:a/3", 1, 0, 3, 0, ""},
    {"1:/3", 1, 0, 3, 0, ""},
    {"1:2 /3", 1, 0, 3, 0, ""},
    {"/3", 0, 0, 3, 0, ""},
    {"1:-2/3", 1, 2, 3, 0, ""},
    {"1:2/-3", 1, 2, 65533, 0, ""},
    {"-1:2/3", W, W, W, 0, ""},
    {"65535:2/3", W, W, W, 0, ""},
    {"-1.5", 0, 0, W, W, ""},
    {"70000:1/2", 4464, 1, 2, 0, ""},
    {" 1:2/3", 1, 2, 3, 0, ""},
    {"1:2/ *", 1, 2, 0, 0, ""},
    {"1:2/3.4.5", 1, 2, 3, 4, ""},
    {"2/3@x:y", 2, 2, 3, 0, "x:y"},
    {"3@a/b", 0, 0, 0, 0, "a/b"},
    {"1:2/3@a@b", 1, 2, 3, 0, "a@b"},
    // The number conversion: white space, one sign, wrapping arithmetic.
    {"\t\n\v\f\r 7:1/1", 7, 1, 1, 0, ""},
    {"+5:1/1", 5, 1, 1, 0, ""},
    {"--5:1/1", 0, 1, 1, 0, ""},
    {"- 5:1/1", 0, 1, 1, 0, ""},
    {"\xa0"
     "5:1/1",
     0, 1, 1, 0, ""},
    {"65536:1/1", 0, 1, 1, 0, ""},
    {"4294967297:1/1", 1, 1, 1, 0, ""},
    {"1:2/-5", 1, 2, 65531, 0, ""},
    // A "." in the domain is found by the point's search.
    {"1:2/3@fidonet.org", 1, 2, 3, 0, "fidonet.org"},
    {"1:2/3@net.42", 1, 2, 3, 42, "net.42"},
    {"1:2/*@net.org", 1, 2, W, W, "net.org"},
};

class ParseTable : public testing::TestWithParam<parse_case> {};

TEST_P(ParseTable, GivesTheListedFields) {
  const parse_case& c = GetParam();
  // Arbitrary bytes in the record beforehand make no difference.
  fido_addr addr;
  std::memset(&addr, 0xA5, sizeof addr);
  parse_fido_addr(c.text, &addr);
  EXPECT_EQ(addr.zone, c.zone);
  EXPECT_EQ(addr.net, c.net);
  EXPECT_EQ(addr.node, c.node);
  EXPECT_EQ(addr.point, c.point);
  EXPECT_STREQ(addr.domain, c.domain);

  std::uint16_t zone = 1, net = 1, node = 1;
  parse_zone_net_node(c.text, &zone, &net, &node);
  EXPECT_EQ(zone, c.zone);
  EXPECT_EQ(net, c.net);
  EXPECT_EQ(node, c.node);
}

// Shown in a failure's message: the text, its bytes escaped.
void PrintTo(const parse_case& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.text));
}

// Test names that say which text is parsed and stay the same from build
// to build: the row number, then the text with every byte that cannot
// stand in a test name as '_'.
std::string case_name(const testing::TestParamInfo<parse_case>& info) {
  std::string name = std::to_string(info.index);
  if (info.index < 10)
    name.insert(name.begin(), '0');
  if (*info.param.text != '\0')
    name += '_';
  for (const char* p = info.param.text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    name += plain ? static_cast<char>(c) : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseTable, testing::ValuesIn(PARSE_CASES), case_name);

TEST(ParseFidoAddr, KeepsA63CharacterDomainAndCutsALongerOne) {
  const std::string domain63(63, 'd');
  fido_addr addr;
  parse_fido_addr(("1:2/3@" + domain63).c_str(), &addr);
  EXPECT_EQ(std::string(addr.domain), domain63);

  std::memset(&addr, 0x5A, sizeof addr);
  parse_fido_addr(("1:2/3@" + domain63 + "overflow").c_str(), &addr);
  EXPECT_EQ(std::string(addr.domain), domain63);
  EXPECT_EQ(addr.node, 3);
}

struct format_case {
  unsigned zone, net, node, point;
  const char* domain;
  const char* text;
};

constexpr format_case FORMAT_CASES[] = {
    {1, 2, 3, 0, "", "1:2/3"},
    {0, 0, 3, 0, "", "3"},
    {0, 2, 3, 0, "", "2/3"},
    {1, 0, 3, 0, "", "1:0/3"},
    {0, 0, 3, 4, "", "3.4"},
    {1, 2, 0, 4, "", "1:2/0"},
    {1, 2, 3, 4, "fidonet", "1:2/3.4@fidonet"},
    {W, W, W, 0, "", "65535:65535/65535"},
    {0, 0, 0, 0, "", "0"},
    {0, 0, 0, 5, "x", "0@x"},
};

TEST(FormatFidoAddr, WritesTheListedTexts) {
  for (const format_case& c : FORMAT_CASES) {
    fido_addr addr{};
    addr.zone = static_cast<std::uint16_t>(c.zone);
    addr.net = static_cast<std::uint16_t>(c.net);
    addr.node = static_cast<std::uint16_t>(c.node);
    addr.point = static_cast<std::uint16_t>(c.point);
    std::strcpy(addr.domain, c.domain);
    char buffer[FIDO_ADDR_TEXT_SIZE];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(format_fido_addr(buffer, &addr), buffer);
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(FormatFidoAddr, TheLongestTextFits88Bytes) {
  fido_addr addr{};
  addr.zone = addr.net = addr.node = addr.point = 65534;
  std::memset(addr.domain, 'd', FIDO_DOMAIN_SIZE - 1);
  addr.domain[FIDO_DOMAIN_SIZE - 1] = '\0';
  char buffer[FIDO_ADDR_TEXT_SIZE + 8];
  std::memset(buffer, '#', sizeof buffer);
  format_fido_addr(buffer, &addr);
  EXPECT_EQ(std::strlen(buffer), 87U);
  EXPECT_EQ(buffer[FIDO_ADDR_TEXT_SIZE], '#');
}

TEST(FidoAddrRoundTrip, FullFormsComeBackAsWrittenAndWildcardsAs65535) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"1:2/3.4@fidonet", "1:2/3.4@fidonet"},
      {"2:250/1012.7@fidonet", "2:250/1012.7@fidonet"},
      {"65534:65534/65534.65534@x", "65534:65534/65534.65534@x"},
      {"1:2/3", "1:2/3"},
      {"1:*/3", "1:65535/65535"},
      {"*:1/2.3", "65535:65535/65535.65535"},
  };
  for (const auto& c : cases) {
    fido_addr addr;
    parse_fido_addr(c.in, &addr);
    char buffer[FIDO_ADDR_TEXT_SIZE];
    EXPECT_STREQ(format_fido_addr(buffer, &addr), c.out) << c.in;
  }
}

}  // namespace
