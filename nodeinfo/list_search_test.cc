#include "nodeinfo/list_search.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nodeinfo/record_output.h"
#include "nodeinfo/test_fixture.h"

namespace {

// The answers of one list to the addresses, each as "ADDRESS STATUS" per
// entry, "-" for none.
struct searched {
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> shown;
  search_results results;
};

searched search(const std::vector<std::string_view>& lists, const std::vector<std::string>& asked) {
  searched s;
  search_request request;
  for (const std::string& a : asked) {
    node_query q;
    EXPECT_TRUE(parse_node_query(a, &q)) << a;
    request.queries.push_back(q);
  }
  std::vector<std::vector<std::string_view>> texts;
  texts.reserve(lists.size());
  for (std::string_view list : lists)
    texts.push_back({list});
  for (std::size_t i = 0; i < texts.size(); ++i)
    search_list("LIST" + std::to_string(i + 1), &texts[i], &request, &s.results);
  for (const std::vector<node_record>& answers : s.results.answers) {
    std::vector<std::string> shown;
    shown.reserve(answers.size());
    for (const node_record& r : answers)
      shown.push_back(r.address + " " + std::string(r.status));
    s.shown.push_back(shown);
  }
  return s;
}

const node_record& only(const searched& s, std::size_t i) {
  EXPECT_EQ(s.results.answers.at(i).size(), 1U);
  return s.results.answers.at(i).front();
}

std::string route(const node_record& r) {
  return (r.has_region ? std::to_string(r.region) : std::string("-")) + " " +
         (r.hub.empty() ? std::string("-") : r.hub) + " " + (r.is_point ? r.boss : "");
}

TEST(ListSearch, EveryKindOfEntryWithItsStatusAndRoute) {
  const std::string list = fixture_list();
  struct expected {
    std::string address;
    std::string status;
    std::string route;  // region, hub, boss
    std::string system;
  };
  const std::vector<expected> cases = {
      {"2:2/0", "Zone", "- - ", "Zone Two"},
      {"2:24/0", "Region", "24 - ", "Region 24"},
      {"2:2448/0", "Host", "24 - ", "Net Hanse"},
      {"2:2448/100", "Hub", "24 2:2448/100 ", "Hanse Hub"},
      {"2:2448/1", "Node", "24 2:2448/100 ", "Hafen BBS"},
      {"2:2448/2", "Pvt", "24 2:2448/100 ", "Quiet Point Boss"},
      {"2:2448/2.1", "Point", "- - 2:2448/2", "Bert Home"},
      {"2:2448/2.2", "Point", "- - 2:2448/2", "Bert Laptop"},
      {"2:2448/3", "Down", "24 2:2448/100 ", "Broken BBS"},
      {"2:2448/4", "Hold", "24 2:2448/100 ", "Away BBS"},
      {"2:2448/5", "Node", "24 2:2448/100 ", "Short Line"},
      {"2:240/0", "Host", "24 - ", "Net Nord"},
      {"2:240/7", "Node", "24 - ", "Nord BBS"},
      {"2:2448/1.1", "Point", "- - 2:2448/1", "Ada Home"},
      {"2:2448/1.2", "Pvt", "- - 2:2448/1", "Ada Laptop"},
      {"2:240/7.3", "Down", "- - 2:240/7", "Eve Old"},
      {"3:3/0", "Zone", "- - ", "Zone Three"},  // the Zone line lists it first
      {"3:3/5", "Node", "3 - ", "Region Node"},
      {"3:633/384", "Node", "3 - ", "Harbour BBS"},
  };
  std::vector<std::string> asked;
  asked.reserve(cases.size());
  for (const expected& c : cases)
    asked.push_back(c.address);
  const searched s = search({list}, asked);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const node_record& r = only(s, i);
    EXPECT_EQ(r.address, cases[i].address);
    EXPECT_EQ(r.status, cases[i].status) << r.address;
    EXPECT_EQ(route(r), cases[i].route) << r.address;
    EXPECT_EQ(r.system, cases[i].system) << r.address;
    EXPECT_EQ(r.list, "LIST1");
    EXPECT_EQ(r.line, fixture_line_of(cases[i].system)) << r.address;
  }
}

TEST(ListSearch, RefusedLinesAndTheEntriesTheyDropAreNotListed) {
  // Host,24x9 is refused: its nodes, its hub and the point of its node are
  // left out, as mknlx leaves them out; node 65535 cannot be indexed.
  const searched s = search({fixture_list()}, {"2:2448/6", "2:2448/200", "2:2448/6.1",
                                               "2:240/65535", "2:*/6", "2:2448/1"});
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_TRUE(s.shown[i].empty()) << i;
  EXPECT_EQ(only(s, 5).system, "Hafen BBS");
}

TEST(ListSearch, PatternsListEveryMatchInListOrderAndPointsOnlyWhenAsked) {
  const searched s =
      search({fixture_list()}, {"2:2448/*", "2:2448/1.*", "3:3/*", "2:*/7.*", "2:*/*.*", "4:*/*"});
  EXPECT_EQ(s.shown[0], (std::vector<std::string>{"2:2448/0 Host", "2:2448/100 Hub",
                                                  "2:2448/1 Node", "2:2448/2 Pvt", "2:2448/3 Down",
                                                  "2:2448/4 Hold", "2:2448/5 Node"}));
  EXPECT_EQ(s.shown[1],
            (std::vector<std::string>{"2:2448/1 Node", "2:2448/1.1 Point", "2:2448/1.2 Pvt"}));
  EXPECT_EQ(s.shown[2], (std::vector<std::string>{"3:3/0 Zone", "3:3/0 Region", "3:3/5 Node"}));
  EXPECT_EQ(s.shown[3], (std::vector<std::string>{"2:240/7 Node", "2:240/7.3 Down"}));
  EXPECT_EQ(s.shown[4].size(), 16U);
  EXPECT_TRUE(s.shown[5].empty());
}

TEST(ListSearch, FieldsAsTheListWritesThem) {
  const searched s = search({fixture_list()}, {"2:2448/1", "2:2448/4", "2:2448/5", "2:240/7",
                                               "2:2448/2", "2:2448/2.2", "2:2448/100"});
  const node_record& hafen = only(s, 0);
  EXPECT_EQ(hafen.location, "Hamburg DE");
  EXPECT_EQ(hafen.sysop, "Ada Sysop");
  EXPECT_EQ(hafen.phone, "-Unpublished-");
  EXPECT_TRUE(hafen.has_speed && hafen.speed_is_number);
  EXPECT_EQ(hafen.speed, "300");
  EXPECT_EQ(hafen.flags, (std::vector<std::string>{"CM", "ITN:2323", "INA:hafen.example", "IBN"}));
  ASSERT_EQ(hafen.internet.size(), 2U);
  EXPECT_EQ(internet_text(&hafen.internet[0]), "telnet hafen.example:2323");
  EXPECT_EQ(internet_text(&hafen.internet[1]), "binkp hafen.example:24554");

  const node_record& away = only(s, 1);  // empty speed and flag fields
  EXPECT_EQ(away.phone, "49-40-444");
  EXPECT_FALSE(away.has_speed);
  EXPECT_EQ(away.flags, std::vector<std::string>{"CM"});

  const node_record& short_line = only(s, 2);  // fields missing
  EXPECT_EQ(short_line.location, "");
  EXPECT_EQ(short_line.phone, "");
  EXPECT_FALSE(short_line.has_speed);
  EXPECT_TRUE(short_line.flags.empty());

  const node_record& nord = only(s, 3);
  EXPECT_TRUE(nord.has_speed);
  EXPECT_FALSE(nord.speed_is_number);
  EXPECT_EQ(nord.speed, "V34");

  ASSERT_EQ(only(s, 4).internet.size(), 1U);  // a bare INA names no host
  EXPECT_EQ(internet_text(&only(s, 4).internet[0]), "binkp (no host):24554");
  EXPECT_EQ(internet_text(&only(s, 5).internet[0]), "binkp [2001:db8::2]:24554");
  EXPECT_EQ(internet_text(&only(s, 6).internet[0]), "binkp hub.example:24556");
}

TEST(ListSearch, ListsAreSearchedInOrderAndTheFirstEntryAnswers) {
  const std::string second =
      "Zone,2,Other_Zone,Elsewhere,Other_Coord,-Unpublished-,300\r\n"
      "Host,2448,Other_Net,Elsewhere,Other_Host,-Unpublished-,300\r\n"
      ",1,Other_Hafen,Elsewhere,Other_Sysop,-Unpublished-,300\r\n"
      ",9,Only_Here,Elsewhere,Other_Sysop,-Unpublished-,300\r\n"
      "Boss,2:2448/4\r\n"
      ",1,Dora_Point,Hamburg_DE,Dora_Sysop,-Unpublished-,300\r\n";
  const searched s =
      search({fixture_list(), second}, {"2:2448/1", "2:2448/9", "2:2448/4.1", "2:2448/1.*"});
  EXPECT_EQ(only(s, 0).system, "Hafen BBS");
  EXPECT_EQ(only(s, 0).list, "LIST1");
  EXPECT_EQ(only(s, 1).list, "LIST2");
  EXPECT_EQ(only(s, 2).system, "Dora Point");
  EXPECT_EQ(only(s, 2).boss, "2:2448/4");
  // A pattern too: of an address the first list has, only its entry.
  EXPECT_EQ(s.shown[3],
            (std::vector<std::string>{"2:2448/1 Node", "2:2448/1.1 Point", "2:2448/1.2 Pvt"}));
}

// The text is found anywhere in the sysop field, every letter in any case,
// an underscore and a blank alike; a line too short to have a sysop field
// matches on none of its other fields.
TEST(ListSearch, SysopNamesInAnyCaseWithUnderscoresAsBlanks) {
  struct sysop_case {
    const char* text;
    std::vector<std::string> found;
  };
  const std::vector<sysop_case> cases = {
      {"ADA_sys", {"2:2448/1", "2:2448/1.1", "2:2448/1.2"}},
      {"da sys", {"2:2448/1", "2:2448/1.1", "2:2448/1.2"}},  // not only at the start
      {"zone", {"2:2/0", "3:3/0"}},                          // Zone_Coord, Zone_Three_Coord
      {"three_COORD", {"3:3/0", "3:3/0"}},                   // the Zone and the Region line
      {"short", {}},                                         // ",5,Short_Line" has no sysop
      {"hamburg", {}},                                       // a location, not a sysop
  };
  const std::string list = fixture_list();
  const std::vector<std::string_view> text = {list};
  for (const sysop_case& c : cases) {
    search_request request;
    request.by_sysop = true;
    request.sysop = folded_name(c.text);
    search_results results;
    search_list("LIST1", &text, &request, &results);
    std::vector<std::string> found;
    for (const node_record& r : results.sysop_matches)
      found.push_back(r.address);
    EXPECT_EQ(found, c.found) << c.text;
  }
}

// An address that an earlier list has is that list's to answer in a
// sysop search too: a later list's entry of it is not offered.
TEST(ListSearch, ASysopSearchTakesEachAddressFromTheFirstListThatHasIt) {
  const std::string second =
      "Zone,2,Z,L,S,-,300\r\n"
      "Host,2448,N,L,S,-,300\r\n"
      ",1,Second_Hafen,Elsewhere,Ada_Sysop,-,300\r\n"  // the fixture's 2:2448/1
      ",5,Second_Short,Elsewhere,Zed_Sysop,-,300\r\n"  // the fixture's 2:2448/5 is not Zed
      ",9,Only_Here,Elsewhere,Ada_Sysop,-,300\r\n";
  const std::string first = fixture_list();
  const std::vector<std::string_view> texts[] = {{first}, {second}, {second}};
  struct sysop_case {
    const char* text;
    std::vector<std::string> found;  // address and list
  };
  const std::vector<sysop_case> cases = {
      {"ada", {"2:2448/1 LIST1", "2:2448/1.1 LIST1", "2:2448/1.2 LIST1", "2:2448/9 LIST2"}},
      {"zed", {}},
  };
  for (const sysop_case& c : cases) {
    search_request request;
    request.by_sysop = true;
    request.sysop = folded_name(c.text);
    search_results results;
    for (std::size_t i = 0; i < std::size(texts); ++i)
      search_list("LIST" + std::to_string(i + 1), &texts[i], &request, &results);
    std::vector<std::string> found;
    for (const node_record& r : results.sysop_matches)
      found.push_back(r.address + " " + r.list);
    EXPECT_EQ(found, c.found) << c.text;
  }
  // A pattern over the same list twice gives each entry once.
  const searched s = search({second, second}, {"2:2448/*"});
  EXPECT_EQ(s.shown[0], (std::vector<std::string>{"2:2448/0 Host", "2:2448/1 Node", "2:2448/5 Node",
                                                  "2:2448/9 Node"}));
}

// Lists of networks: an address with a domain is answered by the lists of
// its network and those whose network is not known; one without, by the
// first list that has it.  Entries of two known networks are two nodes.
TEST(ListSearch, AnAddressWithADomainIsAnsweredByTheListsOfItsNetwork) {
  const std::string fido =
      "Zone,1,Z,L,S,-,300\r\nHost,100,N,L,S,-,300\r\n,1,Fido_One,L,Ada_Sysop,-,300\r\n";
  const std::string other =
      "Zone,1,Z,L,S,-,300\r\nHost,100,N,L,S,-,300\r\n,1,Other_One,L,Ada_Sysop,-,300\r\n"
      ",2,Other_Two,L,S,-,300\r\n";
  const std::string unknown =
      "Zone,1,Z,L,S,-,300\r\nHost,100,N,L,S,-,300\r\n,1,Unknown_One,L,S,-,300\r\n"
      ",3,Unknown_Three,L,S,-,300\r\n";
  const std::vector<std::string_view> texts[] = {{fido}, {other}, {unknown}};
  const char* const domains[] = {"fidonet", "othernet", ""};
  // Each list in turn, as nodeinfo searches them.
  const auto search_all = [&](search_request* request, search_results* results) {
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      request->list_domain = domains[i];
      search_list("LIST" + std::to_string(i + 1), &texts[i], request, results);
    }
  };
  struct domain_case {
    const char* asked;
    std::vector<std::string> found;  // system@domain
  };
  const std::vector<domain_case> cases = {
      {"1:100/1", {"Fido One@fidonet"}},
      {"1:100/1@othernet", {"Other One@othernet"}},
      {"1:100/1@FidoNet", {"Fido One@fidonet"}},
      {"1:100/2@fidonet", {}},
      {"1:100/2", {"Other Two@othernet"}},
      {"1:100/3@othernet", {"Unknown Three@"}},
      {"1:100/3@anynet", {"Unknown Three@"}},
      {"1:100/*@othernet",
       {"N@othernet", "Other One@othernet", "Other Two@othernet", "Unknown Three@"}},
      {"1:100/*",
       {"N@fidonet", "Fido One@fidonet", "N@othernet", "Other One@othernet", "Other Two@othernet",
        "Unknown Three@"}},
  };
  for (const domain_case& c : cases) {
    search_request request;
    node_query q;
    ASSERT_TRUE(parse_node_query(c.asked, &q)) << c.asked;
    request.queries.push_back(q);
    search_results results;
    search_all(&request, &results);
    std::vector<std::string> found;
    for (const node_record& r : results.answers[0])
      found.push_back(r.system + "@" + r.domain);
    EXPECT_EQ(found, c.found) << c.asked;
  }

  // A sysop search and every entry of the lists take each node once.
  search_request sysop;
  sysop.by_sysop = true;
  sysop.sysop = folded_name("ada");
  search_results sysop_results;
  search_all(&sysop, &sysop_results);
  std::vector<std::string> found;
  for (const node_record& r : sysop_results.sysop_matches)
    found.push_back(r.system + "@" + r.domain);
  EXPECT_EQ(found, (std::vector<std::string>{"Fido One@fidonet", "Other One@othernet"}));

  search_request every;
  every.every_entry = true;
  found.clear();
  every.take_context = &found;
  every.take_entry = [](void* context, node_record* r) {
    static_cast<std::vector<std::string>*>(context)->push_back(r->address + "@" + r->domain);
  };
  search_results every_results;
  search_all(&every, &every_results);
  EXPECT_EQ(found, (std::vector<std::string>{"1:1/0@fidonet", "1:100/0@fidonet", "1:100/1@fidonet",
                                             "1:1/0@othernet", "1:100/0@othernet",
                                             "1:100/1@othernet", "1:100/2@othernet", "1:100/3@"}));
}

// Hubs after a refused Hub line, and the Boss lines and Point lines of
// old pointlists.
TEST(ListSearch, HubsAfterARefusedHubLineAndThePointsOfOldPointlists) {
  const std::string list =
      "Zone,2,Z,L,S,-,300\r\n"
      "Host,5,N,L,S,-,300\r\n"
      "Hub,10,H,L,S,-,300\r\n"
      ",11,Under_Hub_10,L,S,-,300\r\n"
      "Hub,abc,Refused_Hub,L,S,-,300\r\n"
      ",12,After_Refused_Hub,L,S,-,300\r\n"
      "Hub,20,H,L,S,-,300\r\n"
      ",21,Under_Hub_20,L,S,-,300\r\n"
      "HUB , 70000,Refused_Too,L,S,-,300\r\n"
      ",22,After_Refused_Too,L,S,-,300\r\n"
      "Point,1,Point_Of_22,L,S,-,300\r\n"
      "Host,6,N,L,S,-,300\r\n"
      "Hub,abc,Refused_Hub,L,S,-,300\r\n"
      "Host,7,N,L,S,-,300\r\n"
      "Hub,30,H,L,S,-,300\r\n"
      ",31,Under_Hub_30,L,S,-,300\r\n"
      "Boss,2:240/2188.0\r\n"  // as old pointlists write the boss
      ",1,Boss_Point,L,S,-,300\r\n"
      "Point,2,Point_Line_In_Boss_Section,L,S,-,300\r\n"
      "Boss,2:240/2189@fidonet\r\n"
      "Point,3,Point_Line_Right_After_Boss,L,S,-,300\r\n"
      "Boss,2:240/2190.5\r\n"  // a point is no boss
      ",1,Lost,L,S,-,300\r\n"
      "Point,2,Lost_Too,L,S,-,300\r\n";
  struct expected {
    std::string address;
    std::string answer;  // status, route (region, hub, boss) and system; "" for none
  };
  const std::vector<expected> cases = {
      {"2:5/11", "Node - 2:5/10  Under Hub 10"},
      {"2:5/12", "Node - -  After Refused Hub"},
      {"2:5/21", "Node - 2:5/20  Under Hub 20"},
      {"2:5/22", "Node - -  After Refused Too"},
      {"2:5/22.1", "Point - - 2:5/22 Point Of 22"},
      {"2:7/31", "Node - 2:7/30  Under Hub 30"},
      {"2:240/2188.1", "Point - - 2:240/2188 Boss Point"},
      {"2:240/2188.2", "Point - - 2:240/2188 Point Line In Boss Section"},
      {"2:240/2189.3", "Point - - 2:240/2189 Point Line Right After Boss"},
      {"2:240/2190.1", ""},
      {"2:240/2190.2", ""},
      {"2:240/2189.2", ""},
  };
  std::vector<std::string> asked;
  asked.reserve(cases.size());
  for (const expected& c : cases)
    asked.push_back(c.address);
  const searched s = search({list}, asked);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<node_record>& answers = s.results.answers[i];
    const std::string answer = answers.empty() ? ""
                                               : std::string(answers[0].status) + " " +
                                                     route(answers[0]) + " " + answers[0].system;
    EXPECT_EQ(answer, cases[i].answer) << cases[i].address;
  }
}

// The route starts afresh at each coordinator: a Zone line ends the
// region and the hub, a Region or Host line the hub.  A Point line is a
// point of the entry right above it, a Host line's too; point 0 and a Boss
// line with a pattern or a point are refused, and a Point line above
// every entry is a point of nothing.
TEST(ListSearch, TheRouteStartsAfreshAtEachCoordinatorAndPointsNeedTheirNode) {
  const std::string list =
      "Point,1,Point_Of_Nothing,L,S,-,300\r\n"
      "Zone,1,Z,L,S,-,300\r\n"
      "Region,10,R,L,S,-,300\r\n"
      "Host,100,N,L,S,-,300\r\n"
      "Hub,5,H,L,S,-,300\r\n"
      ",6,Under_Hub_5,L,S,-,300\r\n"
      "Host,200,N,L,S,-,300\r\n"
      ",7,After_Host,L,S,-,300\r\n"
      "Point,0,Point_Zero,L,S,-,300\r\n"
      "Point,1,Point_Of_7,L,S,-,300\r\n"
      "Hub,8,H,L,S,-,300\r\n"
      "Region,20,R,L,S,-,300\r\n"
      ",9,After_Region,L,S,-,300\r\n"
      "Hub,11,H,L,S,-,300\r\n"
      "Zone,3,Z,L,S,-,300\r\n"
      ",12,After_Zone,L,S,-,300\r\n"
      "Host,300,N,L,S,-,300\r\n"
      "Point,1,Point_Of_Host,L,S,-,300\r\n"
      "Boss,3:300/*\r\n"
      ",2,Pattern_Boss_Point,L,S,-,300\r\n"
      "Boss,3:300/12.1\r\n"
      ",3,Point_Boss_Point,L,S,-,300\r\n"
      "Boss,3:300/12\r\n"
      ",0,Boss_Point_Zero,L,S,-,300\r\n";
  struct expected {
    std::string address;
    std::string answer;  // status, route (region, hub, boss) and system; "" for none
  };
  const std::vector<expected> cases = {
      {"1:100/6", "Node 10 1:100/5  Under Hub 5"},
      {"1:200/7", "Node 10 -  After Host"},
      {"1:200/7.1", "Point - - 1:200/7 Point Of 7"},
      {"1:200/7.0", "Node 10 -  After Host"},  // point 0 is the node itself
      {"1:20/9", "Node 20 -  After Region"},
      {"3:3/12", "Node - -  After Zone"},
      {"3:300/0.1", "Point - - 3:300/0 Point Of Host"},
      {"3:300/12.3", ""},
      {"3:300/12.0", ""},
      {"0:0/0.1", ""},
      {"3:*/*.2", ""},
  };
  std::vector<std::string> asked;
  asked.reserve(cases.size());
  for (const expected& c : cases)
    asked.push_back(c.address);
  const searched s = search({list}, asked);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<node_record>& answers = s.results.answers[i];
    const std::string answer = answers.empty() ? ""
                                               : std::string(answers[0].status) + " " +
                                                     route(answers[0]) + " " + answers[0].system;
    EXPECT_EQ(answer, cases[i].answer) << cases[i].address;
    EXPECT_LE(answers.size(), 1U) << cases[i].address;
  }
}

// A line of many fields: the record keeps the first MAX_KEPT_FLAGS flags,
// every field trimmed of its blanks, and nothing after them.
TEST(ListSearch, ARecordKeepsAtMostItsShareOfFlags) {
  std::string list = "Zone,2,Z,L,S,-,300\r\n,1, Sys_Name , Loc ,  Op ,  -  , 300 ,, CM ,";
  for (int i = 0; i < 3000; ++i)
    list += " F" + std::to_string(i) + " ,,";
  list += "IBN:late.example\r\n";
  const searched s = search({list}, {"2:2/1"});
  const node_record& r = only(s, 0);
  EXPECT_EQ(r.system, "Sys Name");
  EXPECT_EQ(r.location, "Loc");
  EXPECT_EQ(r.sysop, "Op");
  EXPECT_EQ(r.phone, "-");
  EXPECT_EQ(r.speed, "300");
  ASSERT_EQ(r.flags.size(), MAX_KEPT_FLAGS);
  EXPECT_EQ(r.flags.front(), "CM");
  EXPECT_EQ(r.flags.back(), "F" + std::to_string(MAX_KEPT_FLAGS - 2));
  EXPECT_TRUE(r.internet.empty());  // the I-flag after them is not kept
}

// A list of many nets, with comments, Hub lines, both point forms and a
// last line without its line end; *asked gets every node and a few points.
std::string many_nets(std::vector<std::string>* asked) {
  std::string list = ";A generated list\r\nZone,1,Z,L,S,-Unpublished-,300\r\n";
  for (int net = 1; net <= 40; ++net) {
    list += (net % 7 == 0 ? "Region," : "Host,") + std::to_string(net) + ",N,L,S,-,300\r\n";
    if (net % 5 == 0)
      list += "; a comment inside the net\r\n";
    for (int node = 1; node <= 30; ++node) {
      list += (node % 11 == 0 ? "Hub," : ",") + std::to_string(node) + ",S" + std::to_string(net) +
              "_" + std::to_string(node) + ",L,S,-,300\r\n";
      if (node == 12 && net % 3 == 0)
        list += "Point,4,P,L,S,-,300\r\n";
      asked->push_back("1:" + std::to_string(net) + "/" + std::to_string(node));
    }
    if (net % 4 == 0)
      list += "Boss,1:" + std::to_string(net) + "/3\r\n,1,BP,L,S,-,300\r\n,2,BP,L,S,-,300\r\n";
  }
  list += ",31,Last,L,S,-,300";  // a point of 1:40/3, without a line end
  asked->push_back("1:40/3.31");
  asked->push_back("1:36/12.4");
  asked->push_back("1:36/3.2");
  return list;
}

// A list of many nets: a node or point found by its own address alone (the
// search passes over every net but its own) is the one a pattern over the
// whole zone finds (the search reads every line).
TEST(ListSearch, PassingOverNetsGivesWhatReadingEveryLineGives) {
  std::vector<std::string> asked;
  const std::string list = many_nets(&asked);
  const searched all = search({list}, {"1:*/*.*"});
  for (std::size_t i = 0; i < asked.size(); i += i + 3 < asked.size() - 3 ? 7U : 1U) {
    const searched s = search({list}, {asked[i]});
    ASSERT_EQ(s.results.answers[0].size(), 1U) << asked[i];
    const node_record& r = s.results.answers[0].front();
    std::size_t at = 0;
    while (at < all.results.answers[0].size() && all.results.answers[0][at].address != r.address)
      ++at;
    ASSERT_LT(at, all.results.answers[0].size()) << asked[i];
    EXPECT_EQ(record_json(&r, false), record_json(&all.results.answers[0][at], false));
  }
}

// Pieces of every size from 1 to 300 bytes, handed out one at a time,
// each read into the one buffer as nodeinfo reads a file it cannot map:
// a piece overwrites the one before it.
struct small_pieces {
  std::string_view text;
  std::size_t size = 0;
  char buffer[300] = {};
};

bool next_small_piece(void* source, std::string_view* piece, bool* ends) {
  auto* p = static_cast<small_pieces*>(source);
  if (p->text.empty())
    return false;
  p->size = p->size % sizeof p->buffer + 1;
  const std::string_view next = p->text.substr(0, p->size);
  p->text.remove_prefix(next.size());
  next.copy(p->buffer, next.size());
  *piece = std::string_view(p->buffer, next.size());
  const std::size_t ctrl_z = piece->find('\x1A');
  *ends = ctrl_z != std::string_view::npos;
  *piece = piece->substr(0, ctrl_z);
  return true;
}

// A list read block by block (as nodeinfo reads a file) gives what the
// whole text gives, whatever the lines that run on from block to block,
// for addresses asked alone (the search passes over the other nets); and
// so does the list whose first line, its Zone line, runs on over hundreds
// of blocks.
TEST(ListSearch, AListInBlocksGivesWhatTheWholeTextGives) {
  std::vector<std::string> asked;
  const std::string list = many_nets(&asked);
  std::string long_zone_line = "Zone,1,Z,L,S,-Unpublished-,300";
  while (long_zone_line.size() < 140'000)
    long_zone_line += ",XA";
  const std::string long_first =
      long_zone_line + list.substr(list.find("\r\nHost,"));  // without the comment and Zone line
  for (const std::string& text : {list, long_first}) {
    const std::vector<std::string_view> whole_text = {text};
    for (std::size_t i = 0; i < asked.size(); i += i + 3 < asked.size() - 3 ? 13U : 1U) {
      search_request request;
      node_query q;
      ASSERT_TRUE(parse_node_query(asked[i], &q));
      request.queries.push_back(q);
      search_results whole;
      search_list("LIST", &whole_text, &request, &whole);
      ASSERT_EQ(whole.answers[0].size(), 1U) << asked[i];
      for (const std::size_t first : std::initializer_list<std::size_t>{0, 17, 123}) {
        small_pieces pieces{text, first};
        const std::vector<std::string_view> none;
        nodelist_reader reader;
        reader.more = next_small_piece;
        reader.source = &pieces;
        start_nodelist_reader(&reader, "LIST", &none);
        search_results blocks;
        search_entries("LIST", &reader, &request, &blocks);
        ASSERT_EQ(blocks.answers[0].size(), 1U)
            << asked[i] << " " << first << " first line " << text.find('\n');
        EXPECT_EQ(record_json(&blocks.answers[0][0], false),
                  record_json(&whole.answers[0][0], false))
            << asked[i];
      }
    }
  }
}

}  // namespace
