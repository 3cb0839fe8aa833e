// The built mknlx on real zipped editions of a live network's nodelist,
// on every host: the same index bytes as the Linux build writes (the
// references in testdata/tqwnet), and a zipped nodediff applied to a
// zipped edition gives the next edition byte for byte.  Also what
// --version says this build unpacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "nodelist/archive.h"
#include "tests/test_lists.h"
#include "tests/test_support.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

const fs::path TESTDATA = fs::path(MKNLX_TESTDATA) / "tqwnet";

#ifdef _WIN32
constexpr char EOL[] = "\r\n";  // standard output is a text stream, as on DOS
#else
constexpr char EOL[] = "\n";
#endif

void copy_fixture(const char* name, const fs::path& dir) {
  fs::copy_file(TESTDATA / name, dir / name);
}

// The one file in a zip, as libarchive unpacks it.
std::string unzipped(const char* name) {
  std::string bytes = read_file((TESTDATA / name).string());
  std::string error;
  EXPECT_EQ(unpack_list(name, "mknlx", &bytes, &error), unpack_result::unpacked) << error;
  return bytes;
}

TEST(MknlxOnZippedEditions, CompilesEachToTheIndexTheLinuxBuildWrites) {
  const struct {
    const char* zip;
    const char* index;
    const char* summary;
  } editions[] = {
      {"TQWNET.Z69", "tqwnet-269.nlx",
       "from TQWNET.Z69 of September 25, 2020: 53 nodes listed (1 zone, 4 nets, 48 nodes)"},
      {"TQWNET.Z71", "tqwnet-271.nlx",
       "from TQWNET.Z71 of September 27, 2024: 126 nodes listed (1 zone, 4 nets, 121 nodes)"},
  };
  for (const auto& e : editions) {
    temp_dir dir;
    copy_fixture(e.zip, dir.path);
    const run_result r = run_mknlx(dir.path, {e.zip});
    EXPECT_EQ(r.status, 0) << e.zip << ": " << r.err;
    EXPECT_EQ(r.err,
              std::string("mknlx: wrote NODELIST.NLX ") + e.summary + ", 0 lines skipped" + EOL)
        << e.zip;
    EXPECT_EQ(read_file(dir.file("NODELIST.NLX")), read_file((TESTDATA / e.index).string()))
        << e.zip;
  }
}

TEST(MknlxOnZippedEditions, AppliesAZippedNodediffToAZippedEdition) {
  temp_dir dir;
  copy_fixture("TQWNET.Z69", dir.path);
  copy_fixture("TQWDIFF.Z71", dir.path);
  const run_result r = run_mknlx(dir.path, {"TQWNET", "--diff", "TQWDIFF"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, std::string("mknlx: wrote TQWNET.271 from TQWNET.Z69 and TQWDIFF.Z71") + EOL +
                       "mknlx: wrote NODELIST.NLX from TQWNET.271 of September 27, 2024: 126 nodes "
                       "listed (1 zone, 4 nets, 121 nodes), 0 lines skipped" +
                       EOL);
  EXPECT_EQ(read_file(dir.file("TQWNET.271")), unzipped("TQWNET.Z71"));
  EXPECT_EQ(read_file(dir.file("NODELIST.NLX")), read_file((TESTDATA / "tqwnet-271.nlx").string()));
  EXPECT_EQ(dir_entries(dir.path),
            (std::vector<std::string>{"NODELIST.NLX", "TQWDIFF.Z71", "TQWNET.271", "TQWNET.Z69"}));
}

// The version, then what the build unpacks: the archive formats and every
// compression mknlx tells by its first bytes whose library is linked in.
// Debian's libarchive has zstd; the Windows build has zlib, bzip2 and xz.
TEST(MknlxOnZippedEditions, VersionSaysWhatThisBuildUnpacks) {
  temp_dir dir;
  const run_result r = run_mknlx(dir.path, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string head = "mknlx " + std::string(GWT_VERSION) + EOL +
                           "archives: zip, 7-Zip, RAR, LHA, tar; compressed files: gzip, bzip2, "
                           "xz";
  EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
#ifdef _WIN32
  const std::string libraries = " (libarchive 3.";
#else
  const std::string libraries = ", zstd (libarchive 3.";
#endif
  EXPECT_EQ(r.out.substr(head.size(), libraries.size()), libraries) << r.out;
  for (const char* library : {" zlib/", " liblzma/", " bz2lib/"})
    EXPECT_NE(r.out.find(library), std::string::npos) << library << " in " << r.out;
  EXPECT_TRUE(r.out.ends_with(std::string(")") + EOL)) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
}

}  // namespace
