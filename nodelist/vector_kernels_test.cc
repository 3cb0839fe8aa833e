// The kernels that choose their vectors at run time (the search for line
// ends of the entry reader here, the CRC in crc16_test.cc; nodechk's scan
// tests every kernel by name, nlx/nlx_scan_test.cc), tested where their
// vectors meet the text's bytes.  CTest runs these tests again with the CPU's wider features
// masked (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,...), so that the
// narrower paths run on a CPU that has the wider ones: the first test
// checks that a masked feature is never taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/cpu_features.h"
#include "nlx/nlx_scan.h"
#include "nodelist/crc16.h"
#include "nodelist/entry_reader.h"

namespace {

#if defined(__x86_64__) && defined(__GLIBC__)
// The features that glibc.cpu.hwcaps masks in GLIBC_TUNABLES ("-AVX2" in
// "glibc.cpu.hwcaps=-AVX512F,-AVX2").
bool masked(std::string_view feature) {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables == nullptr)
    return false;
  const std::string_view all = tunables;
  const std::size_t at = all.find("glibc.cpu.hwcaps=");
  if (at == std::string_view::npos)
    return false;
  std::string_view list = all.substr(at + 17);
  list = list.substr(0, list.find(':'));
  while (!list.empty()) {
    const std::string_view item = list.substr(0, list.find(','));
    if (item.size() > 1 && item[0] == '-' && item.substr(1) == feature)
      return true;
    list.remove_prefix(std::min(list.size(), item.size() + 1));
  }
  return false;
}
#endif

TEST(VectorKernels, TakeNoFeatureThatIsMasked) {
  const std::string_view reader = line_scan_kernel();
  const std::string_view crc = crc16_kernel();
  const nlx_kernel scan = nlx_best_kernel();
  std::cout << "line ends: " << reader << ", CRC: " << crc
            << ", index scan: " << static_cast<int>(scan) << " (0 scalar, 1 SSE2, 2 AVX2)\n";
#if defined(__x86_64__) && defined(__GLIBC__)
  if (masked("AVX512F") || masked("AVX512BW")) {
    EXPECT_FALSE(cpu_has(cpu_feature::avx512f) && cpu_has(cpu_feature::avx512bw));
    EXPECT_NE(reader, "avx512");
    EXPECT_NE(crc, "vpclmulqdq-512");
    // Where the CPU has AVX2, the AVX2 paths are the ones that run.
    if (!masked("AVX2") && cpu_supports(cpu_feature::avx2)) {
      EXPECT_EQ(reader, "avx2");
      EXPECT_EQ(scan, nlx_kernel::avx2);
      if (cpu_supports(cpu_feature::vpclmulqdq)) {
        EXPECT_EQ(crc, "vpclmulqdq-256");
      }
    }
  }
  if (masked("AVX2")) {
    EXPECT_FALSE(cpu_has(cpu_feature::avx2));
    EXPECT_EQ(reader, "sse2");
    EXPECT_EQ(scan, nlx_kernel::sse2);
    EXPECT_TRUE(crc == "pclmul" || crc == "tables") << crc;
    if (cpu_supports(cpu_feature::pclmul) && cpu_supports(cpu_feature::ssse3)) {
      EXPECT_EQ(crc, "pclmul");
    }
  }
#else
  GTEST_SKIP() << "the features are masked through glibc";
#endif
}

// Lines that the reader passes over, of every length around the widths of
// the vectors, with the line of another kind after them at every offset:
// the reader goes on at that line, with its line number, as reading every
// line gives it; in one piece, and cut before the line of another kind
// (the kernel then stops at the piece's end).
TEST(VectorKernels, PassingOverLinesStopsAtTheLineOfAnotherKind) {
  for (std::size_t length = 2; length <= 70; ++length) {
    for (unsigned long count = 1; count <= 5; ++count) {
      std::string text = "Zone,1\n";
      for (std::size_t i = 0; i < count; ++i)
        text += "," + std::string(length - 2, static_cast<char>('1' + i % 9)) + "\n";
      const std::size_t other = text.size();
      text += "Host,2\n,3\n";
      for (const std::size_t cut : {text.size(), other, other - 1, std::size_t{7} + length}) {
        const std::vector<std::string_view> pieces = {std::string_view(text).substr(0, cut),
                                                      std::string_view(text).substr(cut)};
        nodelist_reader reader;
        start_nodelist_reader(&reader, "LIST", &pieces);
        nodelist_entry e;
        ASSERT_TRUE(next_nodelist_entry(&reader, &e));
        std::vector<unsigned long> lines;
        for (;;) {
          skip_ordinary_lines(&reader);
          if (!next_nodelist_entry(&reader, &e))
            break;
          if (e.keyword == nodelist_keyword::host)
            lines.push_back(e.line);
        }
        EXPECT_EQ(lines, std::vector<unsigned long>{2 + count})
            << "length " << length << ", count " << count << ", cut " << cut;
      }
    }
  }
}

}  // namespace
