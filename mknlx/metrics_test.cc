#include "mknlx/metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

list_metrics compiled(const char* label, const char* first_line, unsigned long listed,
                      bool stalled = false) {
  list_metrics m;
  m.label = label;
  m.compiled = true;
  m.header = read_edition_header(first_line);
  m.listed = listed;
  m.stalled = stalled;
  return m;
}

list_metrics not_compiled(const char* label) {
  list_metrics m;
  m.label = label;
  return m;
}

std::string header(const char* name, const char* help) {
  return std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n";
}

const std::string HEADERS[] = {
    header("fidonet_nodelist_edition_timestamp_seconds",
           "The publication date of the edition the index holds, as a Unix time (00:00 UTC of "
           "that day)."),
    header("fidonet_nodelist_nodes",
           "The nodes the index lists from the list, counted as mknlx --list prints them."),
    header("fidonet_nodelist_run_timestamp_seconds", "When mknlx last ran, as a Unix time."),
    header("fidonet_nodelist_run_status",
           "The exit status of mknlx's last run: 0 index written, 2 written with a note to act "
           "on, 1 not written."),
    header("fidonet_nodelist_stalled",
           "1 when a nodediff waits for an edition that is not on hand."),
};

TEST(RunMetrics, TheFiguresOfARunThatCompiled) {
  const std::vector<list_metrics> lists = {
      compiled("NODELIST", ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 1",
               59400),
      compiled("local \"test\".txt", ";a private list", 3, true),
  };
  EXPECT_EQ(run_metrics_text(lists, 1768212000, 2, ""),
            HEADERS[0] +
                "fidonet_nodelist_edition_timestamp_seconds{list=\"NODELIST\"} 1767916800\n" +
                HEADERS[1] + "fidonet_nodelist_nodes{list=\"NODELIST\"} 59400\n" +
                "fidonet_nodelist_nodes{list=\"local \\\"test\\\".txt\"} 3\n" + HEADERS[2] +
                "fidonet_nodelist_run_timestamp_seconds{list=\"NODELIST\"} 1768212000\n" +
                "fidonet_nodelist_run_timestamp_seconds{list=\"local \\\"test\\\".txt\"} "
                "1768212000\n" +
                HEADERS[3] + "fidonet_nodelist_run_status{list=\"NODELIST\"} 2\n" +
                "fidonet_nodelist_run_status{list=\"local \\\"test\\\".txt\"} 2\n" + HEADERS[4] +
                "fidonet_nodelist_stalled{list=\"NODELIST\"} 0\n" +
                "fidonet_nodelist_stalled{list=\"local \\\"test\\\".txt\"} 1\n");
}

// A run that fails writes nothing but its metrics: the index still holds
// what the run before wrote, so its edition and nodes come from the file
// as it was; the stall is not known.
TEST(RunMetrics, AFailedRunKeepsTheEditionItDidNotReplace) {
  const std::vector<list_metrics> before = {
      compiled("NODELIST", ";A FidoNet Nodelist for Friday, January 9, 2026 -- Day number 009 : 1",
               59400, true),
      compiled("FSXNET", ";A fsxNet Nodelist for Friday, January 2, 2026 -- Day number 002 : 1",
               80),
  };
  const std::string previous = run_metrics_text(before, 1768212000, 0, "");
  const std::vector<list_metrics> failed = {not_compiled("NODELIST"), not_compiled("FSXNET"),
                                            not_compiled("NEW")};
  EXPECT_EQ(run_metrics_text(failed, 1768298400, 1, previous),
            HEADERS[0] +
                "fidonet_nodelist_edition_timestamp_seconds{list=\"NODELIST\"} 1767916800\n" +
                "fidonet_nodelist_edition_timestamp_seconds{list=\"FSXNET\"} 1767312000\n" +
                HEADERS[1] + "fidonet_nodelist_nodes{list=\"NODELIST\"} 59400\n" +
                "fidonet_nodelist_nodes{list=\"FSXNET\"} 80\n" + HEADERS[2] +
                "fidonet_nodelist_run_timestamp_seconds{list=\"NODELIST\"} 1768298400\n" +
                "fidonet_nodelist_run_timestamp_seconds{list=\"FSXNET\"} 1768298400\n" +
                "fidonet_nodelist_run_timestamp_seconds{list=\"NEW\"} 1768298400\n" + HEADERS[3] +
                "fidonet_nodelist_run_status{list=\"NODELIST\"} 1\n" +
                "fidonet_nodelist_run_status{list=\"FSXNET\"} 1\n" +
                "fidonet_nodelist_run_status{list=\"NEW\"} 1\n");
  // Nothing to keep: only the run's time and status.
  EXPECT_EQ(run_metrics_text({not_compiled("NODELIST")}, 5, 1, "garbage\n"),
            HEADERS[2] + "fidonet_nodelist_run_timestamp_seconds{list=\"NODELIST\"} 5\n" +
                HEADERS[3] + "fidonet_nodelist_run_status{list=\"NODELIST\"} 1\n");
}

TEST(RunMetrics, ReplacesOnlyItsOwnFile) {
  EXPECT_TRUE(is_run_metrics_text(""));
  EXPECT_TRUE(is_run_metrics_text(run_metrics_text({not_compiled("NODELIST")}, 5, 1, "")));
  EXPECT_FALSE(is_run_metrics_text("# HELP gateway_spool_jobs ...\n"));
  EXPECT_FALSE(is_run_metrics_text(";A FidoNet Nodelist for Friday, January 9, 2026\r\n"));
}

TEST(ListLabels, TheNamesOfTheListsARunCompiles) {
  temp_cwd cwd;
  write_file("NODELIST.009", "");
  write_file("NODELIST.016", "");
  write_file("NODELIST.NLX", "");
  write_file("local.txt", "");
  struct label_case {
    std::vector<const char*> lists;
    std::vector<std::string> labels;
  };
  const label_case cases[] = {
      {{}, {"NODELIST"}},
      {{"NODELIST"}, {"NODELIST"}},
      {{"dir/nodelist"}, {"NODELIST"}},
      {{"NODELIST.009"}, {"NODELIST"}},
      // As NODELIST.* gives them: the base name's run, the index left out.
      {{"NODELIST.009", "NODELIST.016", "NODELIST.NLX"}, {"NODELIST"}},
      {{"local.txt", "FSXNET"}, {"local.txt", "FSXNET"}},
      {{"NODELIST", "other/NODELIST"}, {"NODELIST", "other/NODELIST"}},
  };
  for (const label_case& c : cases)
    EXPECT_EQ(list_labels(c.lists), c.labels) << c.labels.front();
}

}  // namespace
