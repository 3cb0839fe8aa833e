// The nodelist index lookup read the plain way, one word at a time from the
// first, as the index format defines it.  The scan's tests and its fuzz
// target hold the real scan to this answer.
#ifndef TESTS_NLX_REFERENCE_H
#define TESTS_NLX_REFERENCE_H

#include <cstddef>
#include <cstdint>

#include "nlx/nlx_format.h"

// 1 when the index bytes (little-endian words; an odd last byte is no
// word) list zone:net/node, else 0.
inline int nlx_reference_lookup(const unsigned char* bytes, std::size_t size, std::uint16_t zone,
                                std::uint16_t net, std::uint16_t node) {
  std::size_t pos = 0;
  const auto next = [&](std::uint16_t* w) {
    if (size - pos < 2)
      return false;
    *w = static_cast<std::uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    pos += 2;
    return true;
  };
  std::uint16_t cur_zone = 0;
  std::uint16_t cur_net = 0;
  std::uint16_t w = 0;
  while (next(&w)) {
    if (w == NLX_ZONE_MARKER) {
      if (!next(&cur_zone))
        return 0;
      cur_net = cur_zone;
      w = 0;
      if (cur_zone > zone)
        return 0;
    } else if (w == NLX_NET_MARKER) {
      if (!next(&cur_net))
        return 0;
      w = 0;
    }
    if (cur_net == net && w == node && cur_zone == zone)
      return 1;
  }
  return 0;
}

#endif
