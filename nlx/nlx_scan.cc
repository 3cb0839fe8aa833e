#include "nlx/nlx_scan.h"

#if defined(__SSE2__)
#include <immintrin.h>  // SSE2 always; AVX2 only in the functions that ask for it
#endif

#include "host/cpu_features.h"

namespace {

// Which words can change the answer depends on where the scan stands.
enum class scan_mode {
  in_net,      // in the asked zone and net: every marker, every word equal to the node
  in_zone,     // in the asked zone, another net: zone markers, net markers opening the asked net
  other_zone,  // below the asked zone: zone markers only
};

scan_mode mode_of(const nlx_scan_state* s, nlx_query q) {
  if (s->zone != q.zone)
    return scan_mode::other_zone;
  return s->net == q.net ? scan_mode::in_net : scan_mode::in_zone;
}

// One word, in its context.
nlx_verdict scan_word(nlx_scan_state* s, std::uint16_t w, nlx_query q) {
  const bool zone_number = s->pending_marker == NLX_ZONE_MARKER;
  nlx_entry entry{};
  if (!nlx_take_word(s, w, &entry))
    return nlx_verdict::go_on;  // a marker: its number comes next
  if (zone_number && entry.zone > q.zone)
    return nlx_verdict::not_listed;  // zones never decrease along the index
  if (entry == nlx_entry{q.zone, q.net, q.node})
    return nlx_verdict::listed;
  return nlx_verdict::go_on;
}

// The search for the next word the scan must look at tests every word
// alike, without knowing whether it is an entry or the number of a marker
// before it: a candidate is a word that would matter as an entry (see
// scan_mode).  In the asked net that is every marker-valued word and the
// node, and the search never skips a marker, so a candidate is an entry.
// Elsewhere a candidate is a 0xFFFF, or (in the asked zone) a 0xFFFE
// followed by the asked net's number, and the search skips net markers;
// a candidate may then be a marker's number.  back_up settles that.
bool is_candidate(const std::uint16_t* words, std::size_t j, scan_mode m, nlx_query q) {
  const std::uint16_t w = words[j];
  switch (m) {
    case scan_mode::in_net:
      return w >= NLX_NET_MARKER || w == q.node;
    case scan_mode::in_zone:
      return w == NLX_ZONE_MARKER || (w == NLX_NET_MARKER && words[j + 1] == q.net);
    case scan_mode::other_zone:
      break;
  }
  return w == NLX_ZONE_MARKER;
}

// The entry the scan goes on from, for the first candidate j found by a
// search that started on the entry i.  A word after one below 0xFFFE is an
// entry (a node word or a marker's number came before it), so the start of
// the run of marker-valued words that ends at j is one; from there the
// scan reads the run word by word, which tells markers from numbers.  No
// word before that start can matter: every word from i on was tested.
std::size_t back_up(const std::uint16_t* words, std::size_t i, std::size_t j) {
  while (j > i && words[j - 1] >= NLX_NET_MARKER)
    --j;
  return j;
}

// The search from the entry start on, before last, for the entry where the
// scan must look, word by word from position from (the words before it hold
// no candidate).  With no candidate before last, the entry at or before
// last from which the scan goes on word by word: last itself may be the
// number of a net marker the search skipped.  words[last] must exist: the
// test of a net marker reads the word after it.
std::size_t search_words(const std::uint16_t* words, std::size_t start, std::size_t from,
                         std::size_t last, scan_mode m, nlx_query q) {
  for (std::size_t j = from; j < last; ++j)
    if (is_candidate(words, j, m, q))
      return back_up(words, start, j);
  return back_up(words, start, last);
}

std::size_t next_scalar(const std::uint16_t* words, std::size_t i, std::size_t last, scan_mode m,
                        nlx_query q) {
  return search_words(words, i, i, last, m, q);
}

#if defined(__SSE2__)

// --- SSE2: 8 words a vector ---------------------------------------------

// 0xFFFF in each lane that holds a marker: w + 1, saturated, is 0xFFFF
// exactly for 0xFFFE and 0xFFFF.
__m128i markers_sse2(__m128i w) {
  return _mm_cmpeq_epi16(_mm_adds_epu16(w, _mm_set1_epi16(1)), _mm_set1_epi16(-1));
}

template <scan_mode M>
__m128i hits_sse2(const std::uint16_t* words, std::size_t at, nlx_query q) {
  const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + at));
  const __m128i zone_marker = _mm_cmpeq_epi16(w, _mm_set1_epi16(-1));
  if constexpr (M == scan_mode::in_net) {
    return _mm_or_si128(markers_sse2(w),
                        _mm_cmpeq_epi16(w, _mm_set1_epi16(static_cast<short>(q.node))));
  } else if constexpr (M == scan_mode::in_zone) {
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + at + 1));
    const __m128i opens =
        _mm_and_si128(_mm_cmpeq_epi16(w, _mm_set1_epi16(static_cast<short>(NLX_NET_MARKER))),
                      _mm_cmpeq_epi16(after, _mm_set1_epi16(static_cast<short>(q.net))));
    return _mm_or_si128(zone_marker, opens);
  } else {
    return zone_marker;
  }
}

template <scan_mode M>
std::size_t next_sse2_in(const std::uint16_t* words, std::size_t i, std::size_t last, nlx_query q) {
  const std::size_t start = i;
  // Most stretches hold nothing: 32 words are tested with one branch.
  for (; i + 32 <= last; i += 32) {
    const __m128i any =
        _mm_or_si128(_mm_or_si128(hits_sse2<M>(words, i, q), hits_sse2<M>(words, i + 8, q)),
                     _mm_or_si128(hits_sse2<M>(words, i + 16, q), hits_sse2<M>(words, i + 24, q)));
    if (_mm_movemask_epi8(any) != 0)
      break;
  }
  for (; i + 8 <= last; i += 8) {
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits_sse2<M>(words, i, q)));
    if (mask != 0)
      return back_up(words, start, i + static_cast<std::size_t>(__builtin_ctz(mask)) / 2);
  }
  return search_words(words, start, i, last, M, q);
}

std::size_t next_sse2(const std::uint16_t* words, std::size_t i, std::size_t last, scan_mode m,
                      nlx_query q) {
  switch (m) {
    case scan_mode::in_net:
      return next_sse2_in<scan_mode::in_net>(words, i, last, q);
    case scan_mode::in_zone:
      return next_sse2_in<scan_mode::in_zone>(words, i, last, q);
    case scan_mode::other_zone:
      break;
  }
  return next_sse2_in<scan_mode::other_zone>(words, i, last, q);
}

// --- AVX2: 16 words a vector, compiled for AVX2 alone ----------------------

[[gnu::target("avx2")]] __m256i markers_avx2(__m256i w) {
  return _mm256_cmpeq_epi16(_mm256_adds_epu16(w, _mm256_set1_epi16(1)), _mm256_set1_epi16(-1));
}

template <scan_mode M>
[[gnu::target("avx2")]] __m256i hits_avx2(const std::uint16_t* words, std::size_t at, nlx_query q) {
  const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + at));
  const __m256i zone_marker = _mm256_cmpeq_epi16(w, _mm256_set1_epi16(-1));
  if constexpr (M == scan_mode::in_net) {
    return _mm256_or_si256(markers_avx2(w),
                           _mm256_cmpeq_epi16(w, _mm256_set1_epi16(static_cast<short>(q.node))));
  } else if constexpr (M == scan_mode::in_zone) {
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + at + 1));
    const __m256i opens = _mm256_and_si256(
        _mm256_cmpeq_epi16(w, _mm256_set1_epi16(static_cast<short>(NLX_NET_MARKER))),
        _mm256_cmpeq_epi16(after, _mm256_set1_epi16(static_cast<short>(q.net))));
    return _mm256_or_si256(zone_marker, opens);
  } else {
    return zone_marker;
  }
}

template <scan_mode M>
[[gnu::target("avx2")]] std::size_t next_avx2_in(const std::uint16_t* words, std::size_t i,
                                                 std::size_t last, nlx_query q) {
  const std::size_t start = i;
  // 64 words are tested with one branch.
  for (; i + 64 <= last; i += 64) {
    const __m256i any = _mm256_or_si256(
        _mm256_or_si256(hits_avx2<M>(words, i, q), hits_avx2<M>(words, i + 16, q)),
        _mm256_or_si256(hits_avx2<M>(words, i + 32, q), hits_avx2<M>(words, i + 48, q)));
    if (_mm256_testz_si256(any, any) == 0)
      break;
  }
  for (; i + 16 <= last; i += 16) {
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits_avx2<M>(words, i, q)));
    if (mask != 0)
      return back_up(words, start, i + static_cast<std::size_t>(__builtin_ctz(mask)) / 2);
  }
  return search_words(words, start, i, last, M, q);
}

[[gnu::target("avx2")]] std::size_t next_avx2(const std::uint16_t* words, std::size_t i,
                                              std::size_t last, scan_mode m, nlx_query q) {
  switch (m) {
    case scan_mode::in_net:
      return next_avx2_in<scan_mode::in_net>(words, i, last, q);
    case scan_mode::in_zone:
      return next_avx2_in<scan_mode::in_zone>(words, i, last, q);
    case scan_mode::other_zone:
      break;
  }
  return next_avx2_in<scan_mode::other_zone>(words, i, last, q);
}

#endif  // __SSE2__

// The scan proper, with the kernel's search for the next word to look at.
using next_function = std::size_t (*)(const std::uint16_t*, std::size_t, std::size_t, scan_mode,
                                      nlx_query);

template <next_function Next>
[[gnu::always_inline]] inline nlx_verdict scan_with(nlx_scan_state* s, const std::uint16_t* words,
                                                    std::size_t count, nlx_query q) {
  std::size_t i = 0;
  while (i < count) {
    if (!nlx_marker_pending(s) && i + 1 < count)
      i = Next(words, i, count - 1, mode_of(s, q), q);
    const nlx_verdict v = scan_word(s, words[i], q);
    if (v != nlx_verdict::go_on)
      return v;
    ++i;
  }
  return nlx_verdict::go_on;
}

nlx_verdict scan_scalar(nlx_scan_state* s, const std::uint16_t* words, std::size_t count,
                        nlx_query q) {
  return scan_with<next_scalar>(s, words, count, q);
}

#if defined(__SSE2__)
nlx_verdict scan_sse2(nlx_scan_state* s, const std::uint16_t* words, std::size_t count,
                      nlx_query q) {
  return scan_with<next_sse2>(s, words, count, q);
}

[[gnu::target("avx2")]] nlx_verdict scan_avx2(nlx_scan_state* s, const std::uint16_t* words,
                                              std::size_t count, nlx_query q) {
  return scan_with<next_avx2>(s, words, count, q);
}
#endif

nlx_kernel pick_kernel() {
#if defined(__SSE2__)
  if (cpu_has(cpu_feature::avx2))
    return nlx_kernel::avx2;
  return nlx_kernel::sse2;
#else
  return nlx_kernel::scalar;
#endif
}

// Asked of the CPU once, at start-up.
const nlx_kernel best_kernel = pick_kernel();

}  // namespace

bool nlx_kernel_available(nlx_kernel kernel) {
  switch (kernel) {
    case nlx_kernel::scalar:
      return true;
    case nlx_kernel::sse2:
      return best_kernel != nlx_kernel::scalar;
    case nlx_kernel::avx2:
      return best_kernel == nlx_kernel::avx2;
  }
  return false;
}

nlx_kernel nlx_best_kernel() {
  return best_kernel;
}

nlx_verdict nlx_scan_words_with(nlx_kernel kernel, nlx_scan_state* state,
                                const std::uint16_t* words, std::size_t count, nlx_query query) {
  switch (kernel) {
#if defined(__SSE2__)
    case nlx_kernel::avx2:
      return scan_avx2(state, words, count, query);
    case nlx_kernel::sse2:
      return scan_sse2(state, words, count, query);
#else
    case nlx_kernel::avx2:
    case nlx_kernel::sse2:
#endif
    case nlx_kernel::scalar:
      break;
  }
  return scan_scalar(state, words, count, query);
}

nlx_verdict nlx_scan_words(nlx_scan_state* state, const std::uint16_t* words, std::size_t count,
                           nlx_query query) {
  return nlx_scan_words_with(best_kernel, state, words, count, query);
}
