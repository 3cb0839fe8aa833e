#include "nodeinfo/node_address.h"

#include <charconv>

#include "host/text.h"
#include "nodeinfo/network.h"

namespace {

// Takes a number from 0 to 65535 (at most 5 digits) from the front of *s.
bool take_number(std::string_view* s, std::uint16_t* value) {
  std::size_t n = 0;
  unsigned long v = 0;
  while (n < s->size() && is_digit((*s)[n])) {
    v = v * 10 + static_cast<unsigned long>((*s)[n] - '0');
    if (++n > 5 || v > 0xFFFF)
      return false;
  }
  if (n == 0)
    return false;
  *value = static_cast<std::uint16_t>(v);
  s->remove_prefix(n);
  return true;
}

// A number or "*".
bool take_part(std::string_view* s, address_part* part) {
  if (!s->empty() && s->front() == '*') {
    part->any = true;
    s->remove_prefix(1);
    return true;
  }
  part->any = false;
  return take_number(s, &part->value);
}

bool take_char(std::string_view* s, char c) {
  if (s->empty() || s->front() != c)
    return false;
  s->remove_prefix(1);
  return true;
}

void append_number(std::string* out, std::uint16_t value) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, end);
}

void append_part(std::string* out, address_part part) {
  if (part.any)
    *out += '*';
  else
    append_number(out, part.value);
}

bool part_matches(address_part part, std::uint16_t value) {
  return part.any || part.value == value;
}

// Bytes a domain may hold: printable ASCII but blanks, and any 8-bit byte.
bool is_domain_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 0x20 && u != 0x7F;
}

}  // namespace

bool parse_node_query(std::string_view text, node_query* query) {
  node_query q;
  if (!take_number(&text, &q.zone) || !take_char(&text, ':') || !take_part(&text, &q.net) ||
      !take_char(&text, '/') || !take_part(&text, &q.node))
    return false;
  if (take_char(&text, '.')) {
    q.point_given = true;
    if (!take_part(&text, &q.point))
      return false;
  }
  if (take_char(&text, '@')) {
    if (text.empty())
      return false;
    for (char c : text)
      if (!is_domain_byte(c) || c == '@')
        return false;
    q.domain = domain_key(text);
    text = {};
  }
  if (!text.empty())
    return false;
  *query = q;
  return true;
}

std::string query_text(const node_query* query) {
  std::string out;
  append_number(&out, query->zone);
  out += ':';
  append_part(&out, query->net);
  out += '/';
  append_part(&out, query->node);
  if (query->point_given) {
    out += '.';
    append_part(&out, query->point);
  }
  return out;
}

std::string address_text(std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                         std::uint16_t point) {
  std::string out;
  append_number(&out, zone);
  out += ':';
  append_number(&out, net);
  out += '/';
  append_number(&out, node);
  if (point != 0) {
    out += '.';
    append_number(&out, point);
  }
  return out;
}

bool query_matches(const node_query* query, std::uint16_t zone, std::uint16_t net,
                   std::uint16_t node, std::uint16_t point, bool is_point) {
  if (query->zone != zone || !part_matches(query->net, net) || !part_matches(query->node, node))
    return false;
  if (!query->point_given)
    return !is_point;
  return part_matches(query->point, is_point ? point : 0);
}

bool query_takes_net(const node_query* query, std::uint16_t zone, std::uint16_t net) {
  return query->zone == zone && part_matches(query->net, net);
}

bool query_is_exact(const node_query* query) {
  return !query->net.any && !query->node.any && !(query->point_given && query->point.any);
}
