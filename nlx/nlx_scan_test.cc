#include "nlx/nlx_scan.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/nlx_reference.h"

namespace {

constexpr nlx_kernel ALL_KERNELS[] = {nlx_kernel::scalar, nlx_kernel::sse2, nlx_kernel::avx2};

const char* kernel_name(nlx_kernel k) {
  switch (k) {
    case nlx_kernel::scalar:
      return "scalar";
    case nlx_kernel::sse2:
      return "sse2";
    case nlx_kernel::avx2:
      return "avx2";
  }
  return "?";
}

std::vector<nlx_kernel> available_kernels() {
  std::vector<nlx_kernel> kernels;
  for (const nlx_kernel k : ALL_KERNELS)
    if (nlx_kernel_available(k))
      kernels.push_back(k);
  return kernels;
}

// The scan over the words fed in blocks of the given sizes (the last size
// repeats), as the lookup feeds it the index: 1 when listed.
int scan_in_blocks(nlx_kernel kernel, const std::vector<std::uint16_t>& words, nlx_query q,
                   const std::vector<std::size_t>& block_sizes) {
  nlx_scan_state state;
  std::size_t at = 0;
  std::size_t b = 0;
  while (at < words.size()) {
    const std::size_t size = std::min(block_sizes[b], words.size() - at);
    if (b + 1 < block_sizes.size())
      ++b;
    const nlx_verdict v = nlx_scan_words_with(kernel, &state, words.data() + at, size, q);
    if (v != nlx_verdict::go_on)
      return v == nlx_verdict::listed ? 1 : 0;
    at += size;
  }
  return 0;
}

int reference(const std::vector<std::uint16_t>& words, nlx_query q) {
  std::string bytes;
  for (const std::uint16_t w : words) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  return nlx_reference_lookup(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                              q.zone, q.net, q.node);
}

TEST(NlxScan, TheBestKernelIsAvailable) {
  EXPECT_TRUE(nlx_kernel_available(nlx_best_kernel()));
  EXPECT_TRUE(nlx_kernel_available(nlx_kernel::scalar));
}

// One word that decides the answer, at every position of a long run of
// plain node words: every lane of every vector width, the edges of the
// 32- and 64-word strides and the scalar tail.  Each case is the run with
// the deciding words put in at the position, and the answer it must give.
TEST(NlxScan, FindsTheDecidingWordAtEveryPosition) {
  constexpr std::size_t RUN = 300;
  constexpr nlx_query Q{2, 7, 40};
  struct shape {
    const char* what;
    std::vector<std::uint16_t> head;    // before the run
    std::vector<std::uint16_t> insert;  // put in at the position
    int listed;
  };
  const shape shapes[] = {
      {"the node in the asked net", {0xFFFF, 2, 0xFFFE, 7}, {40}, 1},
      {"a net marker ends the asked net first", {0xFFFF, 2, 0xFFFE, 7}, {0xFFFE, 8, 40}, 0},
      {"a net marker opens the asked net", {0xFFFF, 2, 0xFFFE, 3}, {0xFFFE, 7, 40}, 1},
      {"the asked net's marker lists node 0", {0xFFFF, 2, 0xFFFE, 3}, {0xFFFE, 7}, -1},
      {"a net number 0xFFFF is no zone marker",
       {0xFFFF, 2, 0xFFFE, 3},
       {0xFFFE, 0xFFFF, 1, 0xFFFE, 7, 40},
       1},
      {"a zone marker opens the asked zone", {0xFFFF, 1, 0xFFFE, 7}, {0xFFFF, 2, 0xFFFE, 7, 40}, 1},
      {"a zone marker above the asked zone", {0xFFFF, 2, 0xFFFE, 7}, {0xFFFF, 3, 40}, 0},
      {"the asked zone's marker sets net 2, not 7", {0xFFFF, 1}, {0xFFFF, 2, 40}, 0},
      {"a net marker below the asked zone", {0xFFFF, 1, 0xFFFE, 3}, {0xFFFE, 7, 40}, 0},
  };
  for (const shape& s : shapes) {
    for (std::size_t pos = 0; pos <= RUN; ++pos) {
      std::vector<std::uint16_t> words = s.head;
      for (std::size_t i = 0; i < RUN; ++i)
        words.push_back(static_cast<std::uint16_t>(100 + i % 50));  // never the asked node
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(s.head.size() + pos),
                   s.insert.begin(), s.insert.end());
      nlx_query q = Q;
      int expected = s.listed;
      if (expected < 0) {
        q.node = 0;
        expected = 1;
      }
      ASSERT_EQ(reference(words, q), expected) << s.what;
      for (const nlx_kernel k : available_kernels())
        ASSERT_EQ(scan_in_blocks(k, words, q, {words.size()}), expected)
            << s.what << ", position " << pos << ", kernel " << kernel_name(k);
    }
  }
}

// Random indexes thick with markers and marker-valued numbers, fed in
// blocks of random sizes so that markers and their numbers fall on both
// sides of block ends: every kernel agrees with the plain reading.
TEST(NlxScan, EveryKernelAgreesWithWordAtATimeReading) {
  // A fixed seed: a failure must be reproducible.
  std::mt19937 engine(20261223);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  const auto rng = [&engine](unsigned bound) { return static_cast<unsigned>(engine() % bound); };
  const std::vector<nlx_kernel> kernels = available_kernels();
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint16_t> words;
    unsigned zone = rng(3);
    const unsigned length = rng(round % 10 == 0 ? 2000 : 200);
    while (words.size() < length) {
      const unsigned r = rng(100);
      if (r < 3) {
        zone += rng(2);
        words.insert(words.end(), {0xFFFF, static_cast<std::uint16_t>(zone)});
      } else if (r < 12) {
        words.insert(words.end(), {0xFFFE, static_cast<std::uint16_t>(rng(6))});
      } else if (r < 14) {
        words.insert(words.end(), {0xFFFE, static_cast<std::uint16_t>(0xFFFE + rng(2))});
      } else if (r < 15) {
        words.push_back(static_cast<std::uint16_t>(0xFFFE + rng(2)));  // a lone marker
      } else {
        words.push_back(static_cast<std::uint16_t>(rng(8)));
      }
    }
    std::vector<std::size_t> blocks;
    blocks.reserve(8);
    for (int b = 0; b < 8; ++b)
      blocks.push_back(1 + rng(round % 2 == 0 ? 5 : 90));
    for (int i = 0; i < 12; ++i) {
      const nlx_query q{static_cast<std::uint16_t>(rng(zone + 2)),
                        static_cast<std::uint16_t>(i % 6 == 0 ? 0xFFFE + rng(2) : rng(6)),
                        static_cast<std::uint16_t>(i % 7 == 0 ? 0xFFFE + rng(2) : rng(9))};
      const int expected = reference(words, q);
      for (const nlx_kernel k : kernels)
        ASSERT_EQ(scan_in_blocks(k, words, q, blocks), expected)
            << "round " << round << ", " << q.zone << ":" << q.net << "/" << q.node << ", kernel "
            << kernel_name(k);
    }
  }
}

}  // namespace
