#include "nodelist/crc16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "nodelist/edition.h"

namespace {

TEST(Crc16, IsCrc16WithPolynomial1021AndInitialZero) {
  // The CRC-16 check value for this polynomial and initial value.
  EXPECT_EQ(crc16_update(0, "123456789"), 0x31C3);
  EXPECT_EQ(crc16_update(0, ""), 0);
  // Carried on piece by piece, the same.
  EXPECT_EQ(crc16_update(crc16_update(0, "1234"), "56789"), 0x31C3);
}

// The CRC bit by bit, as the polynomial defines it.
std::uint16_t bitwise_crc(std::string_view bytes) {
  unsigned crc = 0;
  for (char c : bytes) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  return static_cast<std::uint16_t>(crc);
}

// Short texts go through the sliced tables, long ones are folded with
// carry-less multiplication where the CPU has it: both must agree with the
// bit-by-bit CRC, at every length and whatever the CRC carried in.
TEST(Crc16, FastPathsAgreeWithTheBitwiseCrcAtEveryLength) {
  std::string bytes;
  unsigned seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245 + 12345;
    bytes += static_cast<char>(seed >> 16);
  }
  for (std::size_t length = 0; length <= bytes.size(); length += length < 600 ? 1 : 97) {
    const std::string_view part = std::string_view(bytes).substr(0, length);
    ASSERT_EQ(crc16_update(0, part), bitwise_crc(part)) << length;
    // Split anywhere, carried on: the same.
    const std::size_t cut = length / 3;
    ASSERT_EQ(crc16_update(crc16_update(0, part.substr(0, cut)), part.substr(cut)),
              bitwise_crc(part))
        << length;
  }
}

// Where the folding also looks for the Ctrl-Z, the CRC still ends at it,
// wherever in a long text it stands.
TEST(NodelistCrc, EndsAtACtrlZAnywhereInALongText) {
  std::string body;
  unsigned seed = 777;
  while (body.size() < 3000) {
    seed = seed * 1103515245 + 12345;
    const char c = static_cast<char>(seed >> 16);
    if (c != '\x1A')
      body += c;
  }
  for (std::size_t at = 0; at <= body.size(); at += at < 700 ? 1 : 61) {
    const std::string_view before = std::string_view(body).substr(0, at);
    const std::string text = ";A header\r\n" + std::string(before) + "\x1A" + body;
    ASSERT_EQ(nodelist_crc(text), bitwise_crc(before)) << at;
    const std::size_t cut = text.size() / 2;
    ASSERT_EQ(nodelist_crc(text_pieces{std::string_view(text).substr(0, cut),
                                       std::string_view(text).substr(cut)}),
              bitwise_crc(before))
        << at;
  }
}

}  // namespace
