#include "nodechk/fido_addr.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "host/text.h"

namespace {

constexpr bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The lenient text-to-number conversion every field is read with: blanks,
// one optional sign, decimal digits in wrapping 32-bit arithmetic; the low
// 16 bits are the field's value.  No digits give 0.
std::uint16_t read_number(const char* p) {
  while (is_space(*p))
    ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  std::uint32_t value = 0;
  for (; is_digit(*p); ++p)
    value = value * 10U + static_cast<std::uint32_t>(*p - '0');
  if (negative)
    value = 0U - value;
  return static_cast<std::uint16_t>(value & 0xFFFFU);
}

// The net's text: the run of digits and "*" that ends right before the
// slash (it may be empty, and then begins at the slash itself).
const char* net_text(const char* text, const char* slash) {
  constexpr std::string_view run_chars = "0123456789*";
  const char* start = slash;
  while (start > text && run_chars.find(start[-1]) != std::string_view::npos)
    --start;
  return start;
}

// A field whose text begins at p becomes the wildcard when that text starts
// with "*" or the field before it is the wildcard.
std::uint16_t field_value(const char* p, std::uint16_t previous) {
  if (*p == '*' || previous == FIDO_WILDCARD)
    return FIDO_WILDCARD;
  return read_number(p);
}

char* append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* append_number(char* out, std::uint16_t value) {
  return std::to_chars(out, out + 5, value).ptr;
}

}  // namespace

void parse_fido_addr(const char* text, fido_addr* addr) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr)
    addr->zone = 0;
  else
    addr->zone = text[0] == '*' ? FIDO_WILDCARD : read_number(text);

  const char* slash = std::strchr(text, '/');
  if (slash == nullptr) {
    addr->net = 0;
    addr->node = read_number(text);
  } else {
    addr->net = field_value(net_text(text, slash), addr->zone);
    addr->node = field_value(slash + 1, addr->net);
  }

  const char* dot = std::strchr(text, '.');
  addr->point = dot == nullptr ? 0 : field_value(dot + 1, addr->node);

  const char* at = std::strchr(text, '@');
  if (at == nullptr) {
    addr->domain[0] = '\0';
  } else {
    const std::size_t length = strnlen(at + 1, FIDO_DOMAIN_SIZE - 1);
    std::memcpy(addr->domain, at + 1, length);
    addr->domain[length] = '\0';
  }
}

char* format_fido_addr(char* buffer, const fido_addr* addr) {
  char* out = buffer;
  if (addr->zone != 0) {
    out = append_number(out, addr->zone);
    out = append(out, ":");
  }
  if (addr->zone != 0 || addr->net != 0) {
    out = append_number(out, addr->net);
    out = append(out, "/");
  }
  out = append_number(out, addr->node);
  if (addr->point != 0 && addr->node != 0) {
    out = append(out, ".");
    out = append_number(out, addr->point);
  }
  const std::string_view domain(addr->domain, strnlen(addr->domain, FIDO_DOMAIN_SIZE - 1));
  if (!domain.empty()) {
    out = append(out, "@");
    out = append(out, domain);
  }
  *out = '\0';
  return buffer;
}

void parse_zone_net_node(const char* text, std::uint16_t* zone, std::uint16_t* net,
                         std::uint16_t* node) {
  fido_addr addr{};
  parse_fido_addr(text, &addr);
  *zone = addr.zone;
  *net = addr.net;
  *node = addr.node;
}
