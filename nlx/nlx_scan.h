// The nodelist index scan over a buffer of words: whether the words, read
// from the first one in file order, list zone:net/node.
//
// The index is a run of 16-bit words.  0xFFFF and the next word set the
// zone (and the net to the same number), 0xFFFE and the next word set the
// net; any other word lists a node of the current zone and net.  A marker's
// number lists node 0 of its net.  Zones never decrease along the index, so
// the scan gives up at the first zone above the one asked for.
//
// The scan is a pure function of its state and the words: the lookup feeds
// it the index block by block, and the state carries the zone, the net and
// a marker whose number is in the next block.  It searches for the words it
// must look at with SIMD instructions (AVX2 where the CPU has it, chosen at
// run time, else SSE2), and outside the asked zone and net it stops only at
// markers that can change the answer.
#ifndef NLX_NLX_SCAN_H
#define NLX_NLX_SCAN_H

#include <cstddef>
#include <cstdint>

#include "nlx/nlx_format.h"  // the index format: markers and their numbers

struct nlx_query {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
};

// Where the scan stands: the index's reading position (the current zone
// and net, and a marker whose number comes next), stepped word by word as
// every reader of the index steps it (nlx_take_word).  The start of the
// index is the value-initialised state.
using nlx_scan_state = nlx_cursor;

enum class nlx_verdict { go_on, listed, not_listed };

// The ways the scan can search a block.  Every kernel gives the same
// answers; the differential tests and the fuzz target hold them to that.
enum class nlx_kernel { scalar, sse2, avx2 };

// Whether this build and this CPU can run the kernel.
bool nlx_kernel_available(nlx_kernel kernel);

// The best kernel this CPU runs: AVX2, else SSE2, else the scalar one.
nlx_kernel nlx_best_kernel();

// Scans count words (in host byte order) that follow what the state has
// seen: listed or not_listed once the answer is known, else go_on with
// the state advanced past the words.
nlx_verdict nlx_scan_words(nlx_scan_state* state, const std::uint16_t* words, std::size_t count,
                           nlx_query query);

// The same with a chosen kernel, which must be available.
nlx_verdict nlx_scan_words_with(nlx_kernel kernel, nlx_scan_state* state,
                                const std::uint16_t* words, std::size_t count, nlx_query query);

#endif
