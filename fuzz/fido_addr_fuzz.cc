// Fuzzes the FidoNet address parser and formatter.
//
// Any bytes, NUL-terminated, are parsed into two records, one zeroed and
// one filled with 0xFF beforehand: the parse must not overrun the text,
// must leave a NUL-terminated domain (the text after the first "@", cut to
// 63 characters) and must give both records the same fields.  The record
// is formatted into a buffer with a guard area behind its 88 bytes.
// The same bytes also make a full-form address without wildcards, which
// must come back unchanged through parse and format.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "nodechk/fido_addr.h"

namespace {

constexpr std::size_t GUARD_SIZE = 64;
constexpr unsigned char GUARD_BYTE = 0xA5;
constexpr std::size_t DOMAIN_CHARS = FIDO_DOMAIN_SIZE - 1;
constexpr std::string_view DOMAIN_ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789-";

bool same_fields(const fido_addr* a, const fido_addr* b) {
  return a->zone == b->zone && a->net == b->net && a->node == b->node && a->point == b->point &&
         std::strcmp(a->domain, b->domain) == 0;
}

// Formats the record behind a guard area and checks that the text fits
// the 88 bytes the header promises.
std::string checked_format(const fido_addr* addr) {
  unsigned char buffer[FIDO_ADDR_TEXT_SIZE + GUARD_SIZE];
  std::memset(buffer, GUARD_BYTE, sizeof buffer);
  char* text = reinterpret_cast<char*>(buffer);
  fuzz_check(format_fido_addr(text, addr) == text, "format returns its buffer");
  for (std::size_t i = FIDO_ADDR_TEXT_SIZE; i < sizeof buffer; ++i)
    fuzz_check(buffer[i] == GUARD_BYTE, "format writes within 88 bytes");
  const std::size_t length = strnlen(text, FIDO_ADDR_TEXT_SIZE);
  fuzz_check(length < FIDO_ADDR_TEXT_SIZE, "formatted text has at most 87 characters");
  return std::string(text, length);
}

void check_any_text(const std::uint8_t* data, std::size_t size) {
  // An allocation of exactly the text's size, so that a read past its
  // terminator is an AddressSanitizer report.
  const std::unique_ptr<char[]> text(new char[size + 1]);
  std::memcpy(text.get(), data, size);
  text[size] = '\0';

  fido_addr zeroed;
  std::memset(&zeroed, 0, sizeof zeroed);
  parse_fido_addr(text.get(), &zeroed);
  fido_addr filled;
  std::memset(&filled, 0xFF, sizeof filled);
  parse_fido_addr(text.get(), &filled);

  fuzz_check(std::memchr(zeroed.domain, '\0', FIDO_DOMAIN_SIZE) != nullptr,
             "domain is NUL-terminated within 64 bytes");
  fuzz_check(std::memchr(filled.domain, '\0', FIDO_DOMAIN_SIZE) != nullptr,
             "domain is NUL-terminated within 64 bytes (0xFF record)");
  fuzz_check(same_fields(&zeroed, &filled), "a filled record parses like a zeroed one");

  const char* at = std::strchr(text.get(), '@');
  const std::string_view after_at = at == nullptr ? std::string_view() : std::string_view(at + 1);
  fuzz_check(std::string_view(zeroed.domain) == after_at.substr(0, DOMAIN_CHARS),
             "domain is the text after the first @, cut to 63 characters");

  std::uint16_t zone = 1;
  std::uint16_t net = 1;
  std::uint16_t node = 1;
  parse_zone_net_node(text.get(), &zone, &net, &node);
  fuzz_check(zone == zeroed.zone && net == zeroed.net && node == zeroed.node,
             "parse_zone_net_node hands back the parse's numbers");

  checked_format(&zeroed);
}

// A number from 1 to 65534: neither "not given" nor the wildcard.
std::uint16_t plain_number(const std::uint8_t* bytes) {
  const unsigned raw = bytes[0] | (unsigned{bytes[1]} << 8);
  return static_cast<std::uint16_t>(raw % 65534U + 1U);
}

// zone:net/node.point@domain from the first eight bytes (the numbers) and
// the rest (the domain, up to 63 characters of [a-z0-9-]; none when empty).
void check_round_trip(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t NUMBER_BYTES = 8;
  std::uint8_t numbers[NUMBER_BYTES] = {};
  std::memcpy(numbers, data, size < NUMBER_BYTES ? size : NUMBER_BYTES);
  const std::uint16_t zone = plain_number(numbers);
  const std::uint16_t net = plain_number(numbers + 2);
  const std::uint16_t node = plain_number(numbers + 4);
  const std::uint16_t point = plain_number(numbers + 6);

  std::string domain;
  for (std::size_t i = NUMBER_BYTES; i < size && domain.size() < DOMAIN_CHARS; ++i)
    domain += DOMAIN_ALPHABET[data[i] % DOMAIN_ALPHABET.size()];

  std::string text = std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node) +
                     "." + std::to_string(point);
  if (!domain.empty())
    text += "@" + domain;

  fido_addr addr;
  std::memset(&addr, 0x5A, sizeof addr);
  parse_fido_addr(text.c_str(), &addr);
  fuzz_check(addr.zone == zone && addr.net == net && addr.node == node && addr.point == point &&
                 addr.domain == domain,
             "a full-form address parses into its parts");
  fuzz_check(checked_format(&addr) == text, "a full-form address formats back to its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_any_text(data, size);
  check_round_trip(data, size);
  return 0;
}
