// The tools together on the sample gateway in samples/gateway: the
// nodelist compiled by mknlx, checked by nodechk and looked up by
// nodeinfo, the spool listed by vesk.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

const std::string SAMPLE = std::string(GWT_SOURCE_DIR) + "/samples/gateway";

// A scratch copy of the sample gateway with its index compiled.
struct sample_gateway {
  temp_dir dir;
  sample_gateway() {
    std::filesystem::copy(SAMPLE, dir.path, std::filesystem::copy_options::recursive);
    run_options options;
    options.cwd = dir.path;
    const run_result r = run_program({MKNLX_PATH, "NODELIST.TXT"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
  }
};

TEST(SampleGateway, NodechkFindsEveryNodeThatMknlxCompiledAndNothingElse) {
  sample_gateway gateway;
  run_options options;
  options.cwd = gateway.dir.path;
  const run_result listing = run_program({MKNLX_PATH, "--list"}, options);
  ASSERT_EQ(listing.status, 0);
  const std::vector<std::string> nodes = text_lines(listing.out);
  EXPECT_EQ(nodes.size(), 20U);

  std::vector<std::string> args = {NODECHK_PATH};
  args.insert(args.end(), nodes.begin(), nodes.end());
  const run_result all_listed = run_program(args, options);
  EXPECT_EQ(all_listed.status, 0);
  for (const std::string& node : nodes)
    EXPECT_NE(all_listed.out.find("Checking: " + node + ".*  In index.\r\n"), std::string::npos)
        << node;

  // Zone 2 comes first in the nodelist, yet zone 1 is found; the point
  // and the nodes that are not there are not.
  const run_result checks = run_program(
      {NODECHK_PATH, "1:102/101", "2:2448/1.1", "2:2448/3", "4:1/1", "1:2448/1"}, options);
  EXPECT_EQ(checks.out,
            "Checking: 1:102/101.*  In index.\r\n"
            "Checking: 2:2448/1.*  In index.\r\n"
            "Checking: 2:2448/3.*   does not exist.\r\n"
            "Checking: 4:1/1.*   does not exist.\r\n"
            "Checking: 1:2448/1.*   does not exist.\r\n");
  EXPECT_EQ(checks.status, 2);
}

TEST(SampleGateway, NodeinfoListsWhatMknlxCompiledAndHowMailReachesIt) {
  sample_gateway gateway;
  run_options options;
  options.cwd = gateway.dir.path;
  const run_result listing = run_program({MKNLX_PATH, "--list"}, options);
  std::vector<std::string> nodes = text_lines(listing.out);
  std::sort(nodes.begin(), nodes.end());
  const run_result patterns =
      run_program({NODEINFO_PATH, "-l", "NODELIST.TXT", "1:*/*", "2:*/*", "3:*/*"}, options);
  EXPECT_EQ(patterns.status, 0) << patterns.err;
  std::vector<std::string> listed;
  for (const std::string& line : text_lines(patterns.out))
    if (!line.empty() && line[0] != ' ')
      listed.push_back(line.substr(0, line.find('@')));  // "2:2448/1@fidonet  Node"
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, nodes);

  const run_result gateway_node =
      run_program({NODEINFO_PATH, "-l", "NODELIST.TXT", "1:102/101", "2:2448/2.1"}, options);
  EXPECT_EQ(gateway_node.status, 0);
  const std::vector<std::string> lines = text_lines(gateway_node.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  internet  binkp gateway.example.org:24555"),
            lines.end())
      << gateway_node.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  route     zone 2, boss 2:2448/2"), lines.end())
      << gateway_node.out;

  // The second network's node of the same number, asked by its domain.
  const run_result twin = run_program(
      {NODEINFO_PATH, "-l", "NODELIST.TXT", "-l", "TINYNET.TXT", "1:102/101@tinynet"}, options);
  EXPECT_EQ(twin.status, 0) << twin.err;
  const std::vector<std::string> twin_lines = text_lines(twin.out);
  ASSERT_GE(twin_lines.size(), 10U) << twin.out;
  EXPECT_EQ(twin_lines[0], "1:102/101@tinynet  Node");
  EXPECT_EQ(twin_lines[7], "  internet  binkp twin-a.example.org:24554");
  EXPECT_EQ(twin_lines[8], "  internet  binkp twin-b.example.org:24554");
}

TEST(SampleGateway, VeskListsTheSampleSpoolBothWays) {
  sample_gateway gateway;
  run_options options;
  options.cwd = gateway.dir.path + "/spool";
  options.env = {"MYFEED=feedsite", "MYSITE=oursite"};
  const run_result in = run_program({VESK_PATH, "in"}, options);
  std::vector<std::string> rows = text_lines(in.out);
  std::sort(rows.begin() + 2, rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Data File       Size Command                           *.X    (Inbound)",
                      "---------------+----+--------------------------------------------------",
                      "0N0001.D         260 rnews",
                      "0N0003.D     Error finding file (either missing or settings are wrong)",
                      "2A1B2.D          149 rmail sysop",
                  }));
  const run_result out = run_program({VESK_PATH}, options);
  rows = text_lines(out.out);
  std::sort(rows.begin() + 2, rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Data File       Size Command                           *.XQT (Outbound)",
                      "---------------+----+--------------------------------------------------",
                      "0A0001.Dat       156 rmail user@feedsite.example",
                      "0B0002.Dat      4159 rnews",
                  }));
}

}  // namespace
