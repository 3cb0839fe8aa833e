#include "nodeinfo/node_address.h"

#include <gtest/gtest.h>

namespace {

struct address_case {
  const char* text;
  const char* shown;  // nullptr: refused
};

// nodechk's parser reads anything; nodeinfo's refuses what is not an
// address, and shows what it read in one form.
constexpr address_case ADDRESS_CASES[] = {
    {"2:2448/1", "2:2448/1"},
    {"2:2448/1.7", "2:2448/1.7"},
    {"2:2448/1.0", "2:2448/1.0"},
    {"2:2448/1@fidonet", "2:2448/1"},
    {"2:2448/1.7@fidonet", "2:2448/1.7"},
    {"1337:*/*", "1337:*/*"},
    {"2:2448/*", "2:2448/*"},
    {"2:*/100", "2:*/100"},
    {"2:2448/2.*", "2:2448/2.*"},
    {"0:0/0", "0:0/0"},
    {"65535:65535/65535.65535", "65535:65535/65535.65535"},
    {"02:02448/001", "2:2448/1"},
    {"", nullptr},
    {"abc", nullptr},
    {"2448/1", nullptr},        // no zone
    {"1", nullptr},             // a node alone
    {"*:2448/1", nullptr},      // the zone is never a pattern
    {"2:2448", nullptr},        // no node
    {"2:2448/", nullptr},       // empty node
    {"2:/1", nullptr},          // empty net
    {"2:2448/1.", nullptr},     // empty point
    {"2:2448/1@", nullptr},     // empty domain
    {"2:2448/1@a b", nullptr},  // blank in the domain
    {"2:2448/1x", nullptr},     // trailing text
    {" 2:2448/1", nullptr},     // leading blank
    {"2:2448/65536", nullptr},  // above 65535
    {"2:2448/0000001", nullptr},
    {"2:2448/000001", nullptr},  // six digits, though their value is small
    {"2:2448/00001", "2:2448/1"},
    {"2:2448/1@fido\x7Fnet", nullptr},  // DEL in the domain
    {"2:2448/1@fido\x1Fnet", nullptr},
    {"2:2448/1@a@b", nullptr},            // a second '@'
    {"2:2448/1@f\xC3\xBCr", "2:2448/1"},  // 8-bit bytes in the domain
    {"-2:2448/1", nullptr},
    {"+2:2448/1", nullptr},
    {"2:2448/1.2.3", nullptr},
    {"2:2448/**", nullptr},
    {"2:24*/1", nullptr},
};

TEST(NodeAddress, ReadsAddressesAndRefusesEverythingElse) {
  for (const address_case& c : ADDRESS_CASES) {
    node_query q;
    const bool ok = parse_node_query(c.text, &q);
    EXPECT_EQ(ok, c.shown != nullptr) << '"' << c.text << '"';
    if (ok && c.shown != nullptr) {
      EXPECT_EQ(query_text(&q), c.shown) << c.text;
    }
  }
}

struct match_case {
  const char* query;
  std::uint16_t zone, net, node, point;
  bool is_point;
  bool matches;
};

constexpr match_case MATCH_CASES[] = {
    {"2:2448/1", 2, 2448, 1, 0, false, true},
    {"2:2448/1", 1, 2448, 1, 0, false, false},
    {"2:2448/1", 2, 2448, 2, 0, false, false},
    {"2:2448/1", 2, 2448, 1, 7, true, false},  // points only when a point is asked
    {"2:2448/1.7", 2, 2448, 1, 7, true, true},
    {"2:2448/1.7", 2, 2448, 1, 0, false, false},
    {"2:2448/1.0", 2, 2448, 1, 0, false, true},  // .0 is the node itself
    {"2:2448/1.*", 2, 2448, 1, 0, false, true},
    {"2:2448/1.*", 2, 2448, 1, 3, true, true},
    {"2:2448/1.*", 2, 2448, 2, 3, true, false},
    {"2:2448/*", 2, 2448, 0, 0, false, true},
    {"2:2448/*", 2, 2448, 9, 1, true, false},
    {"2:*/*", 2, 1, 1, 0, false, true},
    {"2:*/*", 3, 1, 1, 0, false, false},
    {"2:*/1", 2, 7, 1, 0, false, true},
    {"2:*/1", 2, 7, 2, 0, false, false},
    {"2:*/*.*", 2, 7, 2, 5, true, true},
};

TEST(NodeAddress, MatchesEntriesAsAsked) {
  for (const match_case& c : MATCH_CASES) {
    node_query q;
    ASSERT_TRUE(parse_node_query(c.query, &q)) << c.query;
    EXPECT_EQ(query_matches(&q, c.zone, c.net, c.node, c.point, c.is_point), c.matches)
        << c.query << " against " << address_text(c.zone, c.net, c.node, c.point);
    if (c.matches) {
      EXPECT_TRUE(query_takes_net(&q, c.zone, c.net)) << c.query;
    }
  }
  node_query q;
  ASSERT_TRUE(parse_node_query("2:2448/1.7", &q));
  EXPECT_TRUE(query_is_exact(&q));
  ASSERT_TRUE(parse_node_query("2:2448/1.*", &q));
  EXPECT_FALSE(query_is_exact(&q));
  EXPECT_FALSE(query_takes_net(&q, 2, 2449));
  EXPECT_FALSE(query_takes_net(&q, 3, 2448));  // the zone counts too
}

}  // namespace
