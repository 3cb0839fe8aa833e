// The nodelist index NODELIST.NLX: the one definition of its format, for
// the program that reads it (nodechk) and the one that writes it (mknlx).
//
// The index is a flat run of 16-bit little-endian words with no header:
//   0xFFFF Z   zone marker: zone := Z, net := Z, lists Z:Z/0
//   0xFFFE N   net marker:  net := N, lists zone:N/0
//   n          node word (below 0xFFFE): lists zone:net/n
// The word after a marker is always its number, whatever its value.  A
// marker without its number, or an odd last byte, ends the file.  Zone
// numbers must not decrease along the file: a lookup gives up at the
// first zone marker above the zone it looks for.
#ifndef NLX_NLX_FORMAT_H
#define NLX_NLX_FORMAT_H

#include <cstdint>

constexpr std::uint16_t NLX_ZONE_MARKER = 0xFFFF;
constexpr std::uint16_t NLX_NET_MARKER = 0xFFFE;

// True for the two words that open an entry of two words.
constexpr bool nlx_is_marker(std::uint16_t word) {
  return word >= NLX_NET_MARKER;
}

// One entry as the lookup reads it: the node zone:net/node that it lists.
struct nlx_entry {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;

  bool operator==(const nlx_entry&) const = default;
};

// Reading position in an index: the current zone and net, and whether
// the last word was a marker that still waits for its number.
struct nlx_cursor {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t pending_marker = 0;  // 0, or the marker whose number is next
};

// Takes the next word of the index.  True when it completes an entry,
// which is stored in *entry; false after a marker, whose number follows.
constexpr bool nlx_take_word(nlx_cursor* cursor, std::uint16_t word, nlx_entry* entry) {
  if (cursor->pending_marker == NLX_ZONE_MARKER) {
    cursor->zone = word;
    cursor->net = word;
    word = 0;
  } else if (cursor->pending_marker == NLX_NET_MARKER) {
    cursor->net = word;
    word = 0;
  } else if (nlx_is_marker(word)) {
    cursor->pending_marker = word;
    return false;
  }
  cursor->pending_marker = 0;
  *entry = nlx_entry{cursor->zone, cursor->net, word};
  return true;
}

// True when the words so far end in a marker without its number: at the
// end of the file that marker lists nothing.
constexpr bool nlx_marker_pending(const nlx_cursor* cursor) {
  return cursor->pending_marker != 0;
}

// The word at bytes[0..1], low byte first.
constexpr std::uint16_t nlx_word_at(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

#endif
