// FidoNet addresses: zone:net/node.point@domain and its shorter forms.
//
// The parser never rejects a text.  It finds each part by searching the
// whole text for that part's separator and reads each number leniently;
// whatever it cannot read becomes 0.  "*" stands for any value.
#ifndef NODECHK_FIDO_ADDR_H
#define NODECHK_FIDO_ADDR_H

#include <cstddef>
#include <cstdint>

// "Any value" in a number field: set for "*" (and for -1 or 65535), and
// passed on to the fields after it.
constexpr std::uint16_t FIDO_WILDCARD = 0xFFFF;

constexpr std::size_t FIDO_DOMAIN_SIZE = 64;  // 63 characters and the NUL
// Four five-digit numbers, four separators and a 63-character domain.
constexpr std::size_t FIDO_ADDR_TEXT_SIZE = 88;

struct fido_addr {
  std::uint16_t zone;  // 0 when the text gives none
  std::uint16_t net;   // 0 when the text gives none
  std::uint16_t node;
  std::uint16_t point;            // 0 when the text gives none
  char domain[FIDO_DOMAIN_SIZE];  // empty when the text gives none
};

// Fills every field of the record from the text; a longer domain is cut to
// 63 characters.  The record needs no preparation.
void parse_fido_addr(const char* text, fido_addr* addr);

// Writes the record's text form into buffer (FIDO_ADDR_TEXT_SIZE bytes
// always suffice) and returns buffer.
char* format_fido_addr(char* buffer, const fido_addr* addr);

// Parses text into a zeroed record and hands back zone, net and node; no
// default zone is applied.
void parse_zone_net_node(const char* text, std::uint16_t* zone, std::uint16_t* net,
                         std::uint16_t* node);

#endif
