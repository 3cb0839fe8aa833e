#include "nodelist/crc16.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>  // carry-less multiplication, only in the functions that ask for it
#endif

#include "host/cpu_features.h"
#include "host/text.h"

namespace {

// Slicing by 16: CRC_TABLES[k][x] is the CRC of the byte x followed by k
// zero bytes, so that 16 bytes are taken with 16 independent lookups
// instead of a chain of 16.  Row 0 is the usual one-byte table.
constexpr std::size_t SLICES = 16;

using crc_tables = std::array<std::array<std::uint16_t, 256>, SLICES>;

constexpr crc_tables make_crc_tables() {
  crc_tables t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
    t[0][i] = static_cast<std::uint16_t>(crc);
  }
  for (std::size_t k = 1; k < SLICES; ++k)
    for (unsigned i = 0; i < 256; ++i) {
      const unsigned prev = t[k - 1][i];
      t[k][i] = static_cast<std::uint16_t>(((prev << 8) & 0xFFFF) ^ t[0][prev >> 8]);
    }
  return t;
}

constexpr crc_tables CRC_TABLES = make_crc_tables();

// Bytes one at a time through the sliced tables.  The CRC is linear: the
// state before a stretch of bytes only changes its first two bytes, and
// each byte's share of the result depends only on how many bytes follow it.
std::uint16_t crc16_tables(std::uint16_t crc, const unsigned char* p, std::size_t left) {
  unsigned c = crc;
  while (left >= SLICES) {
    unsigned next =
        CRC_TABLES[SLICES - 1][p[0] ^ (c >> 8)] ^ CRC_TABLES[SLICES - 2][p[1] ^ (c & 0xFF)];
    for (std::size_t i = 2; i < SLICES; ++i)
      next ^= CRC_TABLES[SLICES - 1 - i][p[i]];
    c = next;
    p += SLICES;
    left -= SLICES;
  }
  for (; left > 0; --left, ++p)
    c = ((c << 8) & 0xFFFF) ^ CRC_TABLES[0][((c >> 8) ^ *p) & 0xFF];
  return static_cast<std::uint16_t>(c);
}

#if defined(__x86_64__)

// x^n mod P for the CRC's polynomial P = x^16 + 0x1021.
constexpr std::uint64_t x_power_mod(unsigned n) {
  unsigned r = 1;
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if ((r & 0x10000) != 0)
      r ^= 0x11021;
  }
  return r;
}

// Folding with carry-less multiplication.  The text, taken as a polynomial
// over GF(2) (first byte highest), is folded 128 bits at a time into a
// 128-bit value congruent to it modulo P: a block A followed by 128 bits
// more is A * x^128 = A_hi * x^192 + A_lo * x^128, and x^192 and x^128 may
// be replaced by their remainders (16 bits), which leaves products of 80
// bits.  The CRC of the text is then the CRC of those 16 bytes, followed by
// the bytes left over.  Four blocks are folded side by side, 512 bits
// apart.
[[gnu::target("pclmul,ssse3")]] __m128i fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x01), _mm_clmulepi64_si128(a, k, 0x10));
}

// The constants for folding by n bits: x^(n+64) mod P and x^n mod P,
// worked out when the program is compiled.
struct fold_constants {
  long long high_part;  // x^(n+64) mod P, for the block's high 64 bits
  long long low_part;   // x^n mod P, for its low 64 bits
};

constexpr fold_constants constants_for(unsigned n) {
  return fold_constants{static_cast<long long>(x_power_mod(n + 64)),
                        static_cast<long long>(x_power_mod(n))};
}

constexpr fold_constants FOLD_128 = constants_for(128);
constexpr fold_constants FOLD_256 = constants_for(256);
constexpr fold_constants FOLD_384 = constants_for(384);
constexpr fold_constants FOLD_512 = constants_for(512);

[[gnu::target("pclmul,ssse3")]] __m128i fold_by(fold_constants k) {
  return _mm_set_epi64x(k.low_part, k.high_part);
}

// Byte 0 of 16 goes to the top of the 128-bit value, and back.
[[gnu::target("pclmul,ssse3")]] __m128i reversed(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

[[gnu::target("pclmul,ssse3")]] __m128i load(const unsigned char* at) {
  return reversed(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

[[gnu::target("pclmul,ssse3")]] std::uint16_t crc16_clmul(std::uint16_t crc, const unsigned char* p,
                                                          std::size_t left) {
  // The CRC carried in is the same as those two bits XORed into the first
  // two bytes.
  __m128i x0 = _mm_xor_si128(load(p), _mm_set_epi64x(static_cast<long long>(crc) << 48, 0));
  __m128i x1 = load(p + 16);
  __m128i x2 = load(p + 32);
  __m128i x3 = load(p + 48);
  p += 64;
  left -= 64;
  const __m128i k512 = fold_by(FOLD_512);
  while (left >= 64) {
    x0 = _mm_xor_si128(fold(x0, k512), load(p));
    x1 = _mm_xor_si128(fold(x1, k512), load(p + 16));
    x2 = _mm_xor_si128(fold(x2, k512), load(p + 32));
    x3 = _mm_xor_si128(fold(x3, k512), load(p + 48));
    p += 64;
    left -= 64;
  }
  __m128i r = _mm_xor_si128(_mm_xor_si128(fold(x0, fold_by(FOLD_384)), fold(x1, fold_by(FOLD_256))),
                            _mm_xor_si128(fold(x2, fold_by(FOLD_128)), x3));
  const __m128i k128 = fold_by(FOLD_128);
  while (left >= 16) {
    r = _mm_xor_si128(fold(r, k128), load(p));
    p += 16;
    left -= 16;
  }
  unsigned char folded[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), reversed(r));
  return crc16_tables(crc16_tables(0, folded, sizeof folded), p, left);
}

// Wider folding where the CPU multiplies two 128-bit blocks at once
// (VPCLMULQDQ on 256-bit vectors): eight blocks side by side, 1024 bits
// apart, 128 bytes a step.  It also stops, when asked, before the first
// 128 bytes that hold a Ctrl-Z, so that the CRC of a nodelist and the
// search for its end are one pass over the text.
constexpr fold_constants FOLD_640 = constants_for(640);
constexpr fold_constants FOLD_768 = constants_for(768);
constexpr fold_constants FOLD_896 = constants_for(896);
constexpr fold_constants FOLD_1024 = constants_for(1024);

constexpr std::size_t WIDE_STEP = 128;

[[gnu::target("vpclmulqdq,avx2,pclmul,ssse3")]] __m256i fold_wide(__m256i a, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(a, k, 0x01),
                          _mm256_clmulepi64_epi128(a, k, 0x10));
}

// Byte 0 of each 16 to the top of its 128-bit half.
[[gnu::target("vpclmulqdq,avx2,pclmul,ssse3")]] __m256i reversed_halves(__m256i v) {
  return _mm256_shuffle_epi8(
      v, _mm256_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6,
                         7, 8, 9, 10, 11, 12, 13, 14, 15));
}

[[gnu::target("vpclmulqdq,avx2,pclmul,ssse3")]] bool holds_ctrl_z(const __m256i* v) {
  const __m256i z = _mm256_set1_epi8(CTRL_Z);
  const __m256i hits =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v[0], z), _mm256_cmpeq_epi8(v[1], z)),
                      _mm256_or_si256(_mm256_cmpeq_epi8(v[2], z), _mm256_cmpeq_epi8(v[3], z)));
  return _mm256_testz_si256(hits, hits) == 0;
}

[[gnu::target("vpclmulqdq,avx2,pclmul,ssse3")]] void load_step(const unsigned char* at,
                                                               __m256i* v) {
  for (std::size_t i = 0; i < 4; ++i)
    v[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * i));
}

// The CRC, carried on from crc, of the longest run of whole 128-byte steps
// from p (at most left bytes) that holds no Ctrl-Z when stop_at_ctrl_z;
// *done is its length, a multiple of 128 (0: crc is returned).
[[gnu::target("vpclmulqdq,avx2,pclmul,ssse3")]] std::uint16_t crc16_wide(std::uint16_t crc,
                                                                         const unsigned char* p,
                                                                         std::size_t left,
                                                                         bool stop_at_ctrl_z,
                                                                         std::size_t* done) {
  *done = 0;
  __m256i v[4];
  if (left < WIDE_STEP)
    return crc;
  load_step(p, v);
  if (stop_at_ctrl_z && holds_ctrl_z(v))
    return crc;
  __m256i x[4];
  for (int i = 0; i < 4; ++i)
    x[i] = reversed_halves(v[i]);
  x[0] = _mm256_xor_si256(x[0], _mm256_set_epi64x(0, 0, static_cast<long long>(crc) << 48, 0));
  std::size_t used = WIDE_STEP;
  const fold_constants k = FOLD_1024;
  const __m256i k1024 = _mm256_set_epi64x(k.low_part, k.high_part, k.low_part, k.high_part);
  while (left - used >= WIDE_STEP) {
    load_step(p + used, v);
    if (stop_at_ctrl_z && holds_ctrl_z(v))
      break;
    for (int i = 0; i < 4; ++i)
      x[i] = _mm256_xor_si256(fold_wide(x[i], k1024), reversed_halves(v[i]));
    used += WIDE_STEP;
  }
  // The eight blocks into one, each folded by the bits that follow it.
  const fold_constants by[8] = {FOLD_896, FOLD_768, FOLD_640, FOLD_512,
                                FOLD_384, FOLD_256, FOLD_128, {}};
  __m128i r = _mm256_extracti128_si256(x[3], 1);
  for (int b = 0; b < 7; ++b) {
    const __m256i& half_of = x[b / 2];
    const __m128i block =
        b % 2 == 0 ? _mm256_castsi256_si128(half_of) : _mm256_extracti128_si256(half_of, 1);
    r = _mm_xor_si128(r, fold(block, fold_by(by[b])));
  }
  unsigned char folded[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), reversed(r));
  *done = used;
  return crc16_tables(0, folded, sizeof folded);
}

// The same with 512-bit vectors (AVX-512 with VPCLMULQDQ): sixteen blocks
// side by side, 2048 bits apart, 256 bytes a step.
constexpr std::size_t WIDER_STEP = 256;
// How far ahead the loop asks for the bytes it will fold: a page, since the
// CPU's own prefetching stops at the end of each page of a long text.
constexpr std::size_t PREFETCH_AHEAD = 4096;

// x^(128 * (15 - b)) for block b of the sixteen, and x^2048 for a step.
constexpr std::array<fold_constants, 16> make_wider_reduction() {
  std::array<fold_constants, 16> by{};
  for (unsigned b = 0; b < 15; ++b)
    by[b] = constants_for(128 * (15 - b));
  return by;
}
constexpr std::array<fold_constants, 16> WIDER_REDUCTION = make_wider_reduction();
constexpr fold_constants FOLD_2048 = constants_for(2048);

[[gnu::target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")]] __m512i fold_wider(__m512i a,
                                                                               __m512i k) {
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(a, k, 0x01),
                          _mm512_clmulepi64_epi128(a, k, 0x10));
}

[[gnu::target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")]] __m512i reversed_quarters(__m512i v) {
  // Byte i of each 16 from byte 15 - i, as reversed() does.
  constexpr long long LOW = 0x08090A0B0C0D0E0F;
  constexpr long long HIGH = 0x0001020304050607;
  return _mm512_shuffle_epi8(v, _mm512_set_epi64(HIGH, LOW, HIGH, LOW, HIGH, LOW, HIGH, LOW));
}

[[gnu::target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")]] bool step_holds_ctrl_z(
    const __m512i* v) {
  // Each compare keeps the byte positions where no block so far holds a
  // Ctrl-Z: one test of the mask at the end, no move out of mask registers
  // for each block.
  const __m512i z = _mm512_set1_epi8(CTRL_Z);
  __mmask64 clear = _mm512_cmpneq_epi8_mask(v[0], z);
  for (int i = 1; i < 4; ++i)
    clear = _mm512_mask_cmpneq_epi8_mask(clear, v[i], z);
  return clear != ~__mmask64{0};
}

[[gnu::target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")]] void load_wider_step(
    const unsigned char* at, __m512i* v) {
  for (std::size_t i = 0; i < 4; ++i)
    v[i] = _mm512_loadu_si512(at + 64 * i);
}

// As crc16_wide, in steps of 256 bytes.
[[gnu::target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")]] std::uint16_t crc16_wider(
    std::uint16_t crc, const unsigned char* p, std::size_t left, bool stop_at_ctrl_z,
    std::size_t* done) {
  *done = 0;
  __m512i v[4];
  if (left < WIDER_STEP)
    return crc;
  load_wider_step(p, v);
  if (stop_at_ctrl_z && step_holds_ctrl_z(v))
    return crc;
  __m512i x[4];
  for (int i = 0; i < 4; ++i)
    x[i] = reversed_quarters(v[i]);
  x[0] = _mm512_xor_si512(x[0],
                          _mm512_set_epi64(0, 0, 0, 0, 0, 0, static_cast<long long>(crc) << 48, 0));
  std::size_t used = WIDER_STEP;
  const __m512i k2048 = _mm512_set_epi64(
      FOLD_2048.low_part, FOLD_2048.high_part, FOLD_2048.low_part, FOLD_2048.high_part,
      FOLD_2048.low_part, FOLD_2048.high_part, FOLD_2048.low_part, FOLD_2048.high_part);
  while (left - used >= WIDER_STEP) {
    if (left - used >= PREFETCH_AHEAD + WIDER_STEP)
      for (std::size_t i = 0; i < 4; ++i)
        _mm_prefetch(reinterpret_cast<const char*>(p + used + PREFETCH_AHEAD + 64 * i),
                     _MM_HINT_T0);
    load_wider_step(p + used, v);
    if (stop_at_ctrl_z && step_holds_ctrl_z(v))
      break;
    for (int i = 0; i < 4; ++i)
      x[i] = _mm512_xor_si512(fold_wider(x[i], k2048), reversed_quarters(v[i]));
    used += WIDER_STEP;
  }
  // The sixteen blocks into one, each folded by the bits that follow it.
  alignas(64) __m128i blocks[16];
  for (std::size_t i = 0; i < 4; ++i)
    _mm512_store_si512(&blocks[4 * i], x[i]);
  __m128i r = blocks[15];
  for (int b = 0; b < 15; ++b)
    r = _mm_xor_si128(r, fold(blocks[b], fold_by(WIDER_REDUCTION[static_cast<std::size_t>(b)])));
  unsigned char folded[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), reversed(r));
  *done = used;
  return crc16_tables(0, folded, sizeof folded);
}

bool wider_clmul_available() {
  static const bool available = cpu_has(cpu_feature::avx512f) && cpu_has(cpu_feature::avx512bw) &&
                                cpu_has(cpu_feature::vpclmulqdq) && cpu_has(cpu_feature::pclmul) &&
                                cpu_has(cpu_feature::ssse3);
  return available;
}

bool wide_clmul_available() {
  static const bool available = cpu_has(cpu_feature::vpclmulqdq) && cpu_has(cpu_feature::avx2) &&
                                cpu_has(cpu_feature::pclmul) && cpu_has(cpu_feature::ssse3);
  return available;
}

bool clmul_available() {
  static const bool available = cpu_has(cpu_feature::pclmul) && cpu_has(cpu_feature::ssse3);
  return available;
}

#endif

}  // namespace

std::string_view crc16_kernel() {
#if defined(__x86_64__)
  if (wider_clmul_available())
    return "vpclmulqdq-512";
  if (wide_clmul_available())
    return "vpclmulqdq-256";
  if (clmul_available())
    return "pclmul";
#endif
  return "tables";
}

std::uint16_t crc16_update(std::uint16_t crc, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#if defined(__x86_64__)
  if (bytes.size() >= 2 * WIDER_STEP && wider_clmul_available()) {
    std::size_t done = 0;
    crc = crc16_wider(crc, p, bytes.size(), false, &done);
    p += done;
    bytes.remove_prefix(done);
  }
  if (bytes.size() >= 2 * WIDE_STEP && wide_clmul_available()) {
    std::size_t done = 0;
    crc = crc16_wide(crc, p, bytes.size(), false, &done);
    p += done;
    bytes.remove_prefix(done);
  }
  if (bytes.size() >= 128 && clmul_available())
    return crc16_clmul(crc, p, bytes.size());
#endif
  return crc16_tables(crc, p, bytes.size());
}

std::uint16_t crc16_up_to_ctrl_z(std::uint16_t crc, std::string_view bytes, std::size_t* end) {
  const std::size_t size = bytes.size();
#if defined(__x86_64__)
  if (bytes.size() >= 2 * WIDER_STEP && wider_clmul_available()) {
    std::size_t done = 0;
    crc = crc16_wider(crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true,
                      &done);
    bytes.remove_prefix(done);
  }
  if (bytes.size() >= 2 * WIDE_STEP && wide_clmul_available()) {
    std::size_t done = 0;
    crc = crc16_wide(crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true,
                     &done);
    bytes.remove_prefix(done);
  }
#endif
  const std::size_t at = bytes.find(CTRL_Z);
  *end = at == std::string_view::npos ? std::string_view::npos : size - bytes.size() + at;
  return crc16_update(crc, bytes.substr(0, at));
}
