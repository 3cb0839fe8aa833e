// The built vesk, run in temporary spool directories.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "version.h"
#include "vesk/lister_test_support.h"

namespace {

// --- The command line ---

TEST(VeskCommandLine, UsageTextDependsOnlyOnWhichVariablesArePresent) {
  const std::string usage =
      "Usage:   VESK [in/out] remotename ourname\n"
      "         where remotename and ourname are the uucp names used for spooling\n";
  const std::string hints = "\nYou may also set the following in your environment settings..\n";
  const std::string site_hint =
      "SET MYSITE=mysite  (subsitute YOUR site's UUCP name from your gateway configs\n";
  const std::string feed_hint =
      "SET MYFEED=hostname  (subsitute your FEED'S UUCP name from your gateway configs\n";
  const struct {
    const char* what;
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"MYFEED only, no arguments", {"MYFEED=feedsite"}, {}, usage + hints + site_hint},
      {"neither variable", {}, {}, usage + hints + site_hint + feed_hint},
      {"MYSITE only", {"MYSITE=oursite"}, {}, usage + hints + feed_hint},
      {"both present, empty second argument", BOTH_NAMES, {"in", ""}, usage},
      {"both present, empty third argument", BOTH_NAMES, {"out", "feedsite", ""}, usage},
      {"MYSITE present but empty", {"MYSITE=", "MYFEED=feedsite"}, {}, usage},
      {"first argument i", BOTH_NAMES, {"i"}, usage},
      {"first argument inbound", BOTH_NAMES, {"inbound"}, usage},
      {"first argument outx", BOTH_NAMES, {"outx"}, usage},
      {"first argument empty", BOTH_NAMES, {""}, usage},
      {"lower-case variable names do not count",
       {"mysite=a", "myfeed=b"},
       {"in"},
       usage + hints + site_hint + feed_hint},
      {"neither variable, names from arguments missing one",
       {},
       {"in", "feedsite"},
       usage + hints + site_hint + feed_hint},
  };
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
  for (const auto& c : cases) {
    const run_result r = vesk(spool, c.args, c.env);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
}

TEST(VeskCommandLine, TakesDirectionAndNamesFromArgumentsOverTheEnvironment) {
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
  write_file(spool.file("0N0001.D"), "12345");
  write_file(spool.file("0A0001.XQT"), "C rmail joe\nF D.oursitA0001\n");
  write_file(spool.file("0A0001.DAT"), "123");
  const std::string in_rows = std::string(INBOUND_HEADER) + row("0N0001.D", 5, "rnews");
  const std::string out_rows = std::string(OUTBOUND_HEADER) + row("0A0001.Dat", 3, "rmail joe");
  const struct {
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {BOTH_NAMES, {}, out_rows},
      {BOTH_NAMES, {"IN"}, in_rows},
      {BOTH_NAMES, {"In"}, in_rows},
      {BOTH_NAMES, {"OuT"}, out_rows},
      {{}, {"in", "feedsite", "oursite"}, in_rows},
      {{"MYSITE=oursite", "MYFEED=wrong"}, {"out", "feedsite"}, out_rows},
      {{"MYSITE=wrong", "MYFEED=wrong"}, {"in", "feedsite", "oursite", "extra", "more"}, in_rows},
  };
  for (const auto& c : cases) {
    const run_result r = vesk(spool, c.args, c.env);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
  }
}

TEST(VeskCommandLine, WritesTheBannerToStandardErrorAndOnlyTheHeaderForAnEmptySpool) {
  temp_dir spool;
  const run_result in = vesk(spool, {"in"});
  EXPECT_EQ(in.out, INBOUND_HEADER);
  const run_result out = vesk(spool, {});
  EXPECT_EQ(out.out, OUTBOUND_HEADER);
  EXPECT_EQ(out.status, 0);
  // One line on standard error, and the header lines are 71 columns.
  ASSERT_FALSE(in.err.empty());
  EXPECT_EQ(in.err.find('\n'), in.err.size() - 1);
  EXPECT_EQ(std::string(INBOUND_HEADER).find('\n'), 71U);
  EXPECT_EQ(std::string(OUTBOUND_HEADER).find('\n'), 71U);
}

TEST(VeskCommandLine, CutsSiteNamesLongerThan255Characters) {
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.zzzzzzN0001\n");
  for (const std::size_t length : {std::size_t{256}, std::size_t{300}}) {
    const std::string long_feed(length, 'f');
    const run_result r = vesk(spool, {"in", long_feed, "oursite"});
    EXPECT_EQ(r.out, std::string(INBOUND_HEADER) + missing_row("MUNGE_ER")) << length;
    EXPECT_NE(r.err.find("TAMBRE_MUNGER(D.zzzzzzN0001," + std::string(255, 'f') + ",oursite)"),
              std::string::npos)
        << length;
    EXPECT_EQ(r.err.find(std::string(256, 'f')), std::string::npos) << length;
  }
}

TEST(VeskCommandLine, AnswersHelpAndVersionOnStandardOutput) {
  temp_dir spool;
  const run_result help = vesk(spool, {"--help"}, {});
  // The usage text with the options after its two lines; the usage text
  // itself, shown for a bad command line, is unchanged.
  EXPECT_TRUE(
      help.out.starts_with("Usage:   VESK [in/out] remotename ourname\n"
                           "         where remotename and ourname are the uucp names "
                           "used for spooling\n"
                           "Options, before in/out:\n"
                           "         --json "))
      << help.out;
  EXPECT_NE(help.out.find("         --summary           jobs, bytes and the oldest job of each "
                          "direction\n"),
            std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("         --metrics FILE      the figures in Prometheus text format, "
                          "into FILE\n\nYou may also set"),
            std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("SET MYFEED="), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  const run_result version = vesk(spool, {"--version"});
  EXPECT_EQ(version.out, "vesk " + std::string(GWT_VERSION) + "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.status, 0);
  // Only alone: after it a site name would follow.
  const run_result with_more = vesk(spool, {"--version", "feedsite"});
  EXPECT_TRUE(with_more.out.starts_with("Usage:")) << with_more.out;
}

// A listing, a usage text or a version that never arrived is no success.
TEST(VeskCommandLine, SaysSoWhenStandardOutputCannotBeWritten) {
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
  } commands[] = {
      {"listing", {"in"}},
      {"usage text", {"bogus"}},
      {"--help", {"--help"}},
      {"--version", {"--version"}},
  };
  const struct {
    const char* what;
    bool closed;
    const char* reason;
  } outputs[] = {
      {"full disk", false, "No space left on device"},
      {"closed descriptor", true, "Bad file descriptor"},
  };
  for (const auto& c : commands) {
    for (const auto& o : outputs) {
      std::vector<std::string> argv = c.args;
      argv.insert(argv.begin(), VESK_PATH);
      run_options options;
      options.cwd = spool.path;
      options.env = BOTH_NAMES;
      options.stdout_path = o.closed ? "" : "/dev/full";
      options.closed_stdout = o.closed;
      const run_result r = run_program(argv, options);
      EXPECT_NE(
          r.err.find(std::string("vesk: cannot write to standard output: ") + o.reason + "\n"),
          std::string::npos)
          << c.what << ", " << o.what << ": " << r.err;
      EXPECT_EQ(r.status, 1) << c.what << ", " << o.what;
    }
  }
  // A check whose line never arrived has checked nothing: UNKNOWN.
  run_options options;
  options.cwd = spool.path;
  options.env = BOTH_NAMES;
  options.closed_stdout = true;
  const run_result check = run_program({VESK_PATH, "--check"}, options);
  EXPECT_NE(check.err.find("vesk: cannot write to standard output: Bad file descriptor\n"),
            std::string::npos)
      << check.err;
  EXPECT_EQ(check.status, 3);
}

// --- Execute files and rows ---

TEST(VeskJobs, OutboundNamesGetAtAndFindUpperCaseFiles) {
  temp_dir spool;
  write_file(spool.file("1.XQT"), "C rmail joe\nF D.oursitA0001\n");
  write_file(spool.file("0A0001.DAT"), "hello");
  write_file(spool.file("2.XQT"), "C rnews\nF Q.oursitA0001\n");
  write_file(spool.file("3.XQT"), "C rnews\nF D.zzzzzzA0001\n");
  const run_result r = vesk(spool, {"out"});
  const std::string rows = r.out.substr(std::string(OUTBOUND_HEADER).size());
  EXPECT_NE(rows.find(row("0A0001.Dat", 5, "rmail joe")), std::string::npos);
  EXPECT_NE(rows.find(missing_row("BOGUSat")), std::string::npos);
  EXPECT_NE(rows.find(missing_row("MUNGE_ERat")), std::string::npos);
  EXPECT_EQ(r.err.substr(r.err.find('\n') + 1),
            "**WARNING**  TAMBRE_MUNGER(D.zzzzzzA0001,feedsite,oursite) - NO MATCH FOUND TO "
            "MUNGE!");

  // The failure names are looked up like any other: with "at", in any case.
  write_file(spool.file("MUNGE_ERAT"), "abc");
  write_file(spool.file("bogusat"), "abcd");
  const run_result found = vesk(spool, {"out"});
  EXPECT_NE(found.out.find(row("MUNGE_ERat", 3, "rnews")), std::string::npos) << found.out;
  EXPECT_NE(found.out.find(row("BOGUSat", 4, "rnews")), std::string::npos) << found.out;
}

TEST(VeskJobs, PrintsLargeSizesWhole) {
  temp_dir spool;
  write_file(spool.file("1.X"), "C rnews\nF D.feedsitB0001\n");
  const int fd = open(spool.file("0B0001.D").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 12'345'678), 0);
  close(fd);
  const run_result r = vesk(spool, {"in"});
  EXPECT_EQ(r.out, std::string(INBOUND_HEADER) + "0B0001.D     12345678 rnews\n");
}

TEST(VeskListing, VisitsNormalFilesOfTheChosenDirectionOnly) {
  temp_dir spool;
  const std::string job = "C rnews\nF D.feedsitB0002\n";
  write_file(spool.file("0B0002.D"), "42");
  write_file(spool.file("A.X"), job);
  write_file(spool.file("B.XQT"), "C rmail\nF D.feedsitB0002\n");
  write_file(spool.file("C.XQ"), "C wrong\nF D.feedsitB0002\n");
  write_file(spool.file("D"), "C wrong\nF D.feedsitB0002\n");
  write_file(spool.file(".E.X"), "C hidden\nF D.feedsitB0002\n");
  ASSERT_EQ(mkdir(spool.file("F.X").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(spool.file("G.X").c_str(), 0644), 0);
  ASSERT_EQ(symlink("A.X", spool.file("H.X").c_str()), 0);
  const run_result in = vesk(spool, {"in"});
  EXPECT_FALSE(in.timed_out);
  EXPECT_EQ(in.out, std::string(INBOUND_HEADER) + row("0B0002.D", 2, "rnews") +
                        row("0B0002.D", 2, "rnews"));
  const run_result out = vesk(spool, {"out", "feedsite"});
  EXPECT_EQ(out.out, std::string(OUTBOUND_HEADER) + missing_row("0B0002.Dat"));
}

TEST(VeskListing, SkipsAJobFileThatAnotherProgramHoldsLocked) {
  temp_dir spool;
  write_file(spool.file("0B0002.D"), "42");
  write_file(spool.file("A.X"), "C locked\nF D.feedsitB0002\n");
  write_file(spool.file("B.X"), "C free\nF D.feedsitB0002\n");
  const int held = open(spool.file("A.X").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const run_result r = vesk(spool, {"in"});
  EXPECT_EQ(r.out, std::string(INBOUND_HEADER) + row("0B0002.D", 2, "free"));
  // Skipped without a word: the banner alone on standard error, status 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.find("A.X"), std::string::npos) << r.err;
  close(held);
  const run_result again = vesk(spool, {"in"});
  EXPECT_NE(again.out.find("locked"), std::string::npos);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, r.err);
}

// A run in which the spool's permissions count: as root the tool runs as
// nobody, for whom the temporary spool is opened up.
run_options permission_run(const temp_dir& spool) {
  run_options options;
  options.cwd = spool.path;
  options.env = BOTH_NAMES;
  if (geteuid() == 0) {
    options.uid = 65534;
    chmod(spool.path.c_str(), 0755);
  }
  return options;
}

TEST(VeskListing, ASpoolItMayNotReadIsAFailureNotAnEmptyQueue) {
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
  run_options options = permission_run(spool);
  ASSERT_EQ(chmod(spool.path.c_str(), 0311), 0);  // search, no reading
  const run_result r = run_program({VESK_PATH, "in"}, options);
  chmod(spool.path.c_str(), 0755);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\nvesk: cannot read the spool directory: Permission denied\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.status, 1);
}

// A check that cannot read the spool is UNKNOWN, and says why on its one
// line; metrics that cannot be made whole are not written.
TEST(VeskListing, ASpoolItMayNotReadIsUnknownToACheckAndWritesNoMetrics) {
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
  temp_dir out;
  chmod(out.path.c_str(), 0777);
  const std::string metrics = out.file("vesk.prom");
  write_file(metrics, "old\n");
  chmod(metrics.c_str(), 0666);
  run_options options = permission_run(spool);
  ASSERT_EQ(chmod(spool.path.c_str(), 0311), 0);  // search, no reading
  const run_result check = run_program({VESK_PATH, "--check"}, options);
  const run_result written = run_program({VESK_PATH, "--metrics", metrics}, options);
  chmod(spool.path.c_str(), 0755);
  EXPECT_EQ(check.out, "VESK UNKNOWN - cannot read the spool directory: Permission denied\n");
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.status, 3);
  EXPECT_EQ(written.err, "vesk: cannot read the spool directory: Permission denied\n");
  EXPECT_EQ(written.status, 1);

  // A job file it cannot open: the check names it, the metrics are not
  // written.
  write_file(spool.file("0N0002.X"), "C rnews\nF D.feedsitN0002\n");
  ASSERT_EQ(chmod(spool.file("0N0002.X").c_str(), 0), 0);
  const run_result job = run_program({VESK_PATH, "--check", "in"}, options);
  EXPECT_EQ(job.out, "VESK UNKNOWN - cannot read the job file 0N0002.X: Permission denied\n");
  EXPECT_EQ(job.err, "");
  EXPECT_EQ(job.status, 3);
  const run_result partial = run_program({VESK_PATH, "--metrics", metrics, "in"}, options);
  EXPECT_NE(partial.err.find("vesk: 0N0002.X: Permission denied\n"), std::string::npos)
      << partial.err;
  EXPECT_NE(partial.err.find("vesk.prom not written"), std::string::npos) << partial.err;
  EXPECT_EQ(partial.status, 1);
  EXPECT_EQ(read_file(metrics), "old\n");
}

// --metrics through a symbolic link: a link to vesk's metrics replaces
// the file it names and stays a link; a link to any other file keeps that
// file as it was; a FIFO is no file to replace.
TEST(VeskListing, MetricsThroughALinkReplaceOnlyVesksOwnFile) {
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
  temp_dir out;
  const std::string own = out.file("own.prom");
  const std::string precious = out.file("precious.txt");
  write_file(own, "# HELP gateway_spool_jobs old\n");
  write_file(precious, "the operator's notes\n");
  std::filesystem::create_symlink(own, out.file("to-own.prom"));
  std::filesystem::create_symlink(precious, out.file("to-precious.prom"));
  ASSERT_EQ(mkfifo(out.file("fifo.prom").c_str(), 0644), 0);

  const run_result to_own = vesk(spool, {"--metrics", out.file("to-own.prom"), "in"});
  EXPECT_EQ(to_own.err, "");
  EXPECT_EQ(to_own.status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(out.file("to-own.prom")));
  EXPECT_NE(read_file(own).find("gateway_spool_jobs{direction=\"in\"} 1\n"), std::string::npos)
      << read_file(own);

  const run_result to_precious = vesk(spool, {"--metrics", out.file("to-precious.prom"), "in"});
  EXPECT_NE(to_precious.err.find("holds something other than the metrics vesk writes"),
            std::string::npos)
      << to_precious.err;
  EXPECT_EQ(to_precious.status, 1);
  EXPECT_EQ(read_file(precious), "the operator's notes\n");

  const run_result fifo = vesk(spool, {"--metrics", out.file("fifo.prom"), "in"});
  EXPECT_EQ(fifo.err, "vesk: --metrics " + out.file("fifo.prom") + " is not a regular file\n");
  EXPECT_EQ(fifo.status, 1);
  EXPECT_EQ(std::filesystem::status(out.file("fifo.prom")).type(),
            std::filesystem::file_type::fifo);
}

TEST(VeskListing, NamesAJobFileItCannotOpenAndListsTheRest) {
  temp_dir spool;
  write_file(spool.file("0B0002.D"), "42");
  write_file(spool.file("A.X"), "C first\nF D.feedsitB0002\n");
  write_file(spool.file("B\x1b[2J.X"), "C hidden\nF D.feedsitB0002\n");
  write_file(spool.file("C.X"), "C last\nF D.feedsitB0002\n");
  ASSERT_EQ(chmod(spool.file("B\x1b[2J.X").c_str(), 0), 0);
  const run_options options = permission_run(spool);
  const run_result r = run_program({VESK_PATH, "in"}, options);
  EXPECT_EQ(rows_of(r.out),
            (std::multiset<std::string>{row("0B0002.D", 2, "first"), row("0B0002.D", 2, "last")}));
  EXPECT_NE(r.err.find("\nvesk: B\x1b[2J.X: Permission denied\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.status, 1);

  // On a terminal the name is shown as safely as the rows.
  run_options on_terminal = options;
  on_terminal.terminal = true;
  const run_result t = run_program({VESK_PATH, "in"}, on_terminal);
  EXPECT_NE(t.terminal.find("vesk: B?[2J.X: Permission denied\n"), std::string::npos) << t.terminal;
  EXPECT_EQ(t.status, 1);
}

// The test's own reading must not move the access times it compares.
std::string read_without_access_time(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOATIME);
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  if (fd >= 0)
    close(fd);
  return bytes;
}

// Everything about a spool's files that a run could change, access times
// included.
std::map<std::string, std::string> spool_state(const temp_dir& spool) {
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::directory_iterator(spool.path)) {
    struct stat st {};
    lstat(entry.path().c_str(), &st);
    state[entry.path().filename()] =
        std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
        std::to_string(st.st_atim.tv_sec) + "." + std::to_string(st.st_atim.tv_nsec) + " " +
        std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec) + " " +
        (S_ISREG(st.st_mode) ? read_without_access_time(entry.path()) : "");
  }
  return state;
}

TEST(VeskListing, ChangesNothingInTheSpool) {
  temp_dir spool;
  write_file(spool.file("0N0001.X"), "C rnews\nF D.feedsitN0001\n");
  write_file(spool.file("0N0001.D"), "article");
  write_file(spool.file("0A0001.XQT"), "C rmail joe\nF D.oursitA0001\n");
  write_file(spool.file("0A0001.DAT"), "mail");
  write_file(spool.file("0M0001.X"), "C rnews\nF D.feedsitM0001\n");
  ASSERT_EQ(mkfifo(spool.file("P.X").c_str(), 0644), 0);
  const auto before = spool_state(spool);
  // An access time long past, which reading the directory would renew.
  const timespec old_times[2] = {{978307200, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(utimensat(AT_FDCWD, spool.path.c_str(), old_times, 0), 0);
  vesk(spool, {"in"});
  vesk(spool, {"out"});
  vesk(spool, {"bogus"});
  struct stat dir_after {};
  ASSERT_EQ(stat(spool.path.c_str(), &dir_after), 0);
  EXPECT_EQ(dir_after.st_atim.tv_sec, 978307200);
  EXPECT_EQ(spool_state(spool), before);
}

// Off a terminal, standard output goes out in 512-byte blocks while
// standard error goes at once; with both in one file the blocks show
// between the munger's warnings.
TEST(VeskListing, WritesStandardOutputIn512ByteBlocksOffATerminal) {
  temp_dir spool;
  for (int i = 0; i < 30; ++i)
    write_file(spool.file(std::to_string(i) + ".X"), "C rnews\nF D.zzz" + std::to_string(i) + "\n");
  run_options options;
  options.cwd = spool.path;
  options.env = BOTH_NAMES;
  options.stderr_to_stdout = true;
  const run_result r = run_program({VESK_PATH, "in"}, options);
  std::string merged = r.out.substr(r.out.find('\n') + 1);  // past the banner
  std::vector<std::size_t> blocks;
  std::size_t block = 0;
  while (!merged.empty()) {
    if (merged.starts_with("**WARNING**")) {
      const std::size_t end = merged.find("MUNGE!") + 6;
      merged.erase(0, end);
      if (block != 0)
        blocks.push_back(block);
      block = 0;
    } else {
      const std::size_t next = merged.find("**WARNING**");
      const std::size_t length = next == std::string::npos ? merged.size() : next;
      block += length;
      merged.erase(0, length);
    }
  }
  blocks.push_back(block);
  // 144 header bytes and 30 rows of 71 bytes.
  EXPECT_EQ(blocks, (std::vector<std::size_t>{512, 512, 512, 512, 226}));
}

// --- On a terminal ---

TEST(VeskTerminal, ShowsTheMungerWarningRightBeforeItsRow) {
  temp_dir spool;
  write_file(spool.file("1.X"), "C rnews\nF D.zzzzzzA0001\n");
  run_options options;
  options.cwd = spool.path;
  options.env = BOTH_NAMES;
  options.terminal = true;
  const run_result r = run_program({VESK_PATH, "in"}, options);
  EXPECT_NE(r.terminal.find(std::string(INBOUND_HEADER) +
                            "**WARNING**  TAMBRE_MUNGER(D.zzzzzzA0001,feedsite,oursite) - NO "
                            "MATCH FOUND TO MUNGE!" +
                            missing_row("MUNGE_ER")),
            std::string::npos)
      << r.terminal;
  EXPECT_EQ(r.status, 0);
}

TEST(VeskTerminal, ShowsControlCharactersFromJobFilesAsQuestionMarks) {
  temp_dir spool;
  write_file(spool.file("1.X"),
             "C rnews \x1b]0;owned\x07\x7f \x9b"
             "31m \xc2\x9b"
             "1m caf\xc3\xa9\nF D.feedsitA\x1b[2J\n");
  write_file(spool.file("2.X"), "C rnews\nF D.zz\x1b[1m\n");
  run_options options;
  options.cwd = spool.path;
  options.env = BOTH_NAMES;
  options.terminal = true;
  const run_result on_terminal = run_program({VESK_PATH, "in"}, options);
  EXPECT_EQ(on_terminal.terminal.find('\x1b'), std::string::npos) << on_terminal.terminal;
  EXPECT_NE(on_terminal.terminal.find("0A?[2J.D     Error finding file"), std::string::npos);
  EXPECT_NE(on_terminal.terminal.find("TAMBRE_MUNGER(D.zz?[1m,feedsite,oursite)"),
            std::string::npos);

  // Into a file the bytes pass unchanged.
  temp_dir out;
  options.stdout_path = out.file("listing");
  options.stderr_path = out.file("errors");
  write_file(spool.file("0A\x1b[2J.D"), "x");
  run_program({VESK_PATH, "in"}, options);
  // C1 controls, alone or in UTF-8, become '?'; other UTF-8 passes.
  run_options with_command = options;
  with_command.stdout_path.clear();
  const run_result command = run_program({VESK_PATH, "in"}, with_command);
  EXPECT_NE(command.terminal.find("      1 rnews ?]0;owned?? ?31m ?1m caf\xc3\xa9\n"),
            std::string::npos)
      << command.terminal;
  EXPECT_NE(read_file(out.file("listing"))
                .find("      1 rnews \x1b]0;owned\x07\x7f \x9b"
                      "31m \xc2\x9b"
                      "1m caf\xc3\xa9\n"),
            std::string::npos);
  EXPECT_NE(read_file(out.file("errors")).find("TAMBRE_MUNGER(D.zz\x1b[1m,"), std::string::npos);
}

// JSON escapes every control, DEL and the C1 controls included, so that a
// JSON line is the same on a terminal and in a pipe, and holds no control.
TEST(VeskTerminal, ShowsJsonLinesAsSafelyAsRows) {
  temp_dir spool;
  write_file(spool.file("1.X"),
             "C rnews \x1b[2J\x7f\xc2\x9b"
             "31m caf\xc3\xa9\nF D.feedsitA0001\n");
  run_options options;
  options.cwd = spool.path;
  options.env = BOTH_NAMES;
  options.terminal = true;
  const std::string command = R"("command":"rnews \u001b[2J\u007f\u009b31m caf)"
                              "\xc3\xa9\"";
  const run_result shown = run_program({VESK_PATH, "--json", "in"}, options);
  EXPECT_NE(shown.terminal.find(command), std::string::npos) << shown.terminal;
  const run_result piped = vesk(spool, {"--json", "in"});
  EXPECT_NE(piped.out.find(command), std::string::npos) << piped.out;
}

}  // namespace
