#include "monitor/plugin_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PerfData, GuidelinesForm) {
  struct figure_case {
    perf_figure figure;
    std::string text;
  };
  const figure_case cases[] = {
      // Empty fields inside are kept, those at the end left out.
      {{"in_jobs", 3, "", {}, {}, 0, {}}, "in_jobs=3;;;0"},
      {{"in_oldest", 3600, "s", 43200, 86400, 0, {}}, "in_oldest=3600s;43200;86400;0"},
      {{"nodes", 59400, "", {}, {}, {}, {}}, "nodes=59400"},
      {{"used", 5, "%", 80, {}, 0, 100}, "used=5%;80;;0;100"},
      {{"c", 7, "", {}, 9, {}, {}}, "c=7;;9"},
      // Whole numbers in plain digits, however large: never an exponent.
      {{"in_bytes", 40000000000000, "B", {}, {}, 0, {}}, "in_bytes=40000000000000B;;;0"},
      {{"big", INT64_MAX, "", {}, {}, {}, INT64_MAX},
       "big=9223372036854775807;;;;9223372036854775807"},
      {{"low", -5, "", {}, {}, INT64_MIN, {}}, "low=-5;;;-9223372036854775808"},
      // A label with a blank is quoted, a quote in it doubled.
      {{"oldest job", 1, "s", {}, {}, {}, {}}, "'oldest job'=1s"},
      {{"it's", 1, "", {}, {}, {}, {}}, "'it''s'=1"},
  };
  for (const figure_case& c : cases)
    EXPECT_EQ(perf_data_text({&c.figure, 1}), c.text);

  const std::vector<perf_figure> two = {{"a", 1, "", {}, {}, 0, {}}, {"b", 2, "B", {}, {}, 0, {}}};
  EXPECT_EQ(perf_data_text(two), "a=1;;;0 b=2B;;;0");
}

TEST(StatusLine, ServiceStateTextFigures) {
  const std::vector<perf_figure> figures = {{"age", 259200, "s", 691200, 1296000, 0, {}},
                                            {"nodes", 59400, "", {}, {}, 0, {}}};
  EXPECT_EQ(plugin_status_line("NODELIST", plugin_state::ok, "3 days old", figures),
            "NODELIST OK - 3 days old | age=259200s;691200;1296000;0 nodes=59400;;;0");
  EXPECT_EQ(plugin_status_line("VESK", plugin_state::unknown, "MYSITE is not set", {}),
            "VESK UNKNOWN - MYSITE is not set");
  EXPECT_EQ(plugin_state_name(plugin_state::warning), "WARNING");
  EXPECT_EQ(plugin_state_name(plugin_state::critical), "CRITICAL");
}

TEST(StatusLine, TextFromOtherSitesStaysOneLineBeforeTheFigures) {
  struct text_case {
    std::string text;
    std::string shown;
  };
  const text_case cases[] = {
      // A '|' would start the performance data, a line feed a second line.
      {"oldest a|b.X", "oldest a?b.X"},
      {"two\nlines\r", "two?lines?"},
      {"esc \x1b[2J del \x7f", "esc ?[2J del ?"},
      // The C1 controls, in UTF-8 and as bare bytes; other UTF-8 kept.
      {"csi \xc2\x9b caf\xc3\xa9", "csi ? caf\xc3\xa9"},
      {"bare \x9b", "bare \xef\xbf\xbd"},
  };
  for (const text_case& c : cases)
    EXPECT_EQ(plugin_status_line("VESK", plugin_state::warning, c.text, {}),
              "VESK WARNING - " + c.shown)
        << c.text;
}

}  // namespace
