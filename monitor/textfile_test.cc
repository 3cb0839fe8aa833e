#include "monitor/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

TEST(MetricsText, HeaderAndSamples) {
  std::string text;
  add_metric_header(&text, "gateway_spool_jobs", "Jobs waiting in the spool.", "gauge");
  const metric_label in[] = {{"direction", "in"}};
  const metric_label out[] = {{"direction", "out"}};
  add_metric_sample(&text, "gateway_spool_jobs", in, 3);
  add_metric_sample(&text, "gateway_spool_jobs", out, 0);
  add_metric_header(&text, "fidonet_nodelist_run_timestamp_seconds", "When the run ended.",
                    "gauge");
  const metric_label two[] = {{"list", "NODELIST"}, {"direction", "in"}};
  add_metric_sample(&text, "fidonet_nodelist_run_timestamp_seconds", two, 1767225600);
  add_metric_sample(&text, "plain", {}, -1);
  EXPECT_EQ(text,
            "# HELP gateway_spool_jobs Jobs waiting in the spool.\n"
            "# TYPE gateway_spool_jobs gauge\n"
            "gateway_spool_jobs{direction=\"in\"} 3\n"
            "gateway_spool_jobs{direction=\"out\"} 0\n"
            "# HELP fidonet_nodelist_run_timestamp_seconds When the run ended.\n"
            "# TYPE fidonet_nodelist_run_timestamp_seconds gauge\n"
            "fidonet_nodelist_run_timestamp_seconds{list=\"NODELIST\",direction=\"in\"} "
            "1767225600\n"
            "plain -1\n");
}

TEST(MetricsText, EscapesWhatTheFormatAsks) {
  struct label_case {
    std::string value;
    std::string escaped;
  };
  const label_case cases[] = {
      {"NODELIST", "NODELIST"},        {R"(C:\FIDO\NODELIST)", R"(C:\\FIDO\\NODELIST)"},
      {"say \"hi\"", R"(say \"hi\")"}, {"two\nlines", R"(two\nlines)"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},  {"bad \xff byte", "bad \xef\xbf\xbd byte"},
  };
  for (const label_case& c : cases)
    EXPECT_EQ(escaped_label_value(c.value), c.escaped) << c.value;

  std::string text;
  add_metric_header(&text, "m", "a \\ b\nc \"q\"", "gauge");
  // HELP escapes the backslash and the line feed only.
  EXPECT_EQ(text, "# HELP m a \\\\ b\\nc \"q\"\n# TYPE m gauge\n");
}

TEST(MetricsFile, ReplacedWholeOrKept) {
  temp_dir tmp;
  const std::string path = tmp.file("vesk.prom");
  std::string error;
  ASSERT_TRUE(write_metrics_file(path.c_str(), "a 1\n", &error)) << error;
  EXPECT_EQ(read_file(path), "a 1\n");
  ASSERT_TRUE(write_metrics_file(path.c_str(), "a 2\n", &error)) << error;
  EXPECT_EQ(read_file(path), "a 2\n");
  // Only the file itself is left: the temporary one went in the rename.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path),
                          std::filesystem::directory_iterator()),
            1);

  // A directory in the file's place, or no directory for it: a message,
  // and nothing changed.
  std::filesystem::create_directory(tmp.file("dir.prom"));
  EXPECT_FALSE(write_metrics_file(tmp.file("dir.prom").c_str(), "a 3\n", &error));
  EXPECT_NE(error.find("dir.prom"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(write_metrics_file(tmp.file("none/vesk.prom").c_str(), "a 3\n", &error));
  EXPECT_NE(error.find("vesk.prom"), std::string::npos) << error;
  EXPECT_EQ(read_file(path), "a 2\n");
}

}  // namespace
