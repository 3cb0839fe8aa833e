#include "nodeinfo/internet_flags.h"

#include "host/ascii.h"
#include "host/text.h"

namespace {

// A port from 1 to 65535, or 0: all digits, leading zeros and all
// ("024554" is 24554).
std::uint16_t port_number(std::string_view s) {
  if (!is_all_digits(s))
    return 0;
  unsigned long v = 0;
  for (char c : s) {
    v = v * 10 + static_cast<unsigned long>(c - '0');
    if (v > 0xFFFF)
      return 0;
  }
  return static_cast<std::uint16_t>(v);
}

// The flag's name (before its first colon) and its value (after it).
std::string_view flag_name(std::string_view flag) {
  return flag.substr(0, flag.find(':'));
}

std::string_view flag_value(std::string_view flag) {
  const std::size_t colon = flag.find(':');
  return colon == std::string_view::npos ? std::string_view() : flag.substr(colon + 1);
}

const internet_protocol* protocol_of(std::string_view name) {
  for (const internet_protocol& p : INTERNET_PROTOCOLS)
    if (equal_ignoring_case(p.flag, name))
      return &p;
  return nullptr;
}

bool is_letter_or_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A number of one to three digits from 0 to 255.
bool is_octet(std::string_view s) {
  if (s.empty() || s.size() > 3 || !is_all_digits(s))
    return false;
  unsigned v = 0;
  for (char c : s)
    v = v * 10 + static_cast<unsigned>(c - '0');
  return v <= 255;
}

// Splits s at sep into exactly n parts; false for another count.
template <std::size_t N>
bool split_exactly(std::string_view s, char sep, std::string_view (&parts)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t at = s.find(sep);
    if ((at == std::string_view::npos) != (i + 1 == N))
      return false;
    parts[i] = s.substr(0, at);
    if (at != std::string_view::npos)
      s.remove_prefix(at + 1);
  }
  return true;
}

// The IPv4 address a.b.c.d of a phone 000-a-b-c-d, or "".
std::string phone_ipv4(std::string_view phone) {
  if (!phone.starts_with("000-"))
    return {};
  std::string_view parts[4];
  if (!split_exactly(phone.substr(4), '-', parts))
    return {};
  std::string address;
  for (std::string_view p : parts) {
    if (!is_octet(p))
      return {};
    // Leading zeros dropped: "000-192-000-002-001" is 192.0.2.1.
    while (p.size() > 1 && p.front() == '0')
      p.remove_prefix(1);
    if (!address.empty())
      address += '.';
    address += p;
  }
  return address;
}

// A host as a flag may write it: an IPv6 address (bare), an IPv4 address
// or a name.
bool is_flag_host(std::string_view host) {
  if (host.find(':') != std::string_view::npos)
    return is_ipv6_address(host);
  return is_ipv4_address(host) || is_host_name(host, 1);
}

// A host of an INA flag or a protocol flag's value, read into *a.
bool take_host(std::string_view host, bool bracketed, internet_address* a) {
  if (bracketed ? !is_ipv6_address(host) : !is_flag_host(host))
    return false;
  a->has_host = true;
  a->host = std::string(host);
  a->is_ipv6 = host.find(':') != std::string_view::npos;
  return true;
}

// The host of an INA flag's value: a host, [IPv6] or a bare IPv6 address.
bool ina_host(std::string_view value, internet_address* a) {
  if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
    return take_host(value.substr(1, value.size() - 2), true, a);
  return take_host(value, false, a);
}

// Reads a protocol flag's value into *a (whose port is the protocol's
// default): nothing, a port, a host, host:port, [IPv6] or [IPv6]:port, an
// empty port after the colon meaning the default.  False for any other
// value: *a then has neither host nor port.
bool read_value(std::string_view value, internet_address* a) {
  if (value.empty())
    return true;
  if (is_all_digits(value)) {
    a->port = port_number(value);
    return a->port != 0;
  }
  std::string_view host = value;
  std::string_view port;
  bool has_port = false;
  bool bracketed = false;
  if (value.front() == '[') {
    const std::size_t close = value.find(']');
    if (close == std::string_view::npos)
      return false;
    host = value.substr(1, close - 1);
    bracketed = true;
    const std::string_view after = value.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':')
        return false;
      port = after.substr(1);
      has_port = true;
    }
  } else {
    const std::size_t colon = value.find(':');
    // More than one colon: a bare IPv6 address, or nothing.
    if (colon != std::string_view::npos && value.find(':', colon + 1) == std::string_view::npos) {
      host = value.substr(0, colon);
      port = value.substr(colon + 1);
      has_port = true;
    }
  }
  if (has_port && !port.empty()) {
    a->port = port_number(port);
    if (a->port == 0)
      return false;
  }
  // host:port with an empty host is a port: "IBN::24555".
  if (host.empty() && has_port && !bracketed)
    return true;
  return take_host(host, bracketed, a);
}

void add_address(std::vector<internet_address>* addresses, internet_address a) {
  for (const internet_address& b : *addresses)
    if (b.protocol == a.protocol && b.has_host == a.has_host && b.port == a.port &&
        equal_ignoring_case(b.host, a.host))
      return;
  addresses->push_back(std::move(a));
}

}  // namespace

bool is_ipv4_address(std::string_view s) {
  std::string_view parts[4];
  if (!split_exactly(s, '.', parts))
    return false;
  for (std::string_view p : parts)
    if (!is_octet(p))
      return false;
  return true;
}

bool is_host_name(std::string_view text, std::size_t min_labels) {
  if (text.empty() || text.size() > 253)
    return false;
  std::size_t labels = 0;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view label = text.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!is_letter_or_digit(c) && c != '-')
        return false;
    ++labels;
    if (dot == std::string_view::npos)
      return labels >= min_labels && !is_all_digits(label);
    text.remove_prefix(dot + 1);
  }
}

bool is_ipv6_address(std::string_view text) {
  // The groups before and after "::", counted; an IPv4 tail counts two.
  std::size_t groups = 0;
  bool compressed = false;
  if (text.starts_with("::")) {
    compressed = true;
    text.remove_prefix(2);
    if (text.empty())
      return true;
  } else if (text.starts_with(":")) {
    return false;
  }
  for (;;) {
    std::size_t end = 0;
    while (end < text.size() && text[end] != ':')
      ++end;
    const std::string_view group = text.substr(0, end);
    if (end == text.size() && group.find('.') != std::string_view::npos) {
      if (!is_ipv4_address(group))
        return false;
      groups += 2;
      break;
    }
    if (group.empty() || group.size() > 4)
      return false;
    for (char c : group)
      if (!is_hex_digit(c))
        return false;
    ++groups;
    if (end == text.size())
      break;
    text.remove_prefix(end + 1);
    if (text.starts_with(":")) {
      if (compressed)
        return false;
      compressed = true;
      text.remove_prefix(1);
      if (text.empty())
        break;
    } else if (text.empty()) {
      return false;  // a single colon at the end
    }
  }
  return compressed ? groups <= 7 : groups == 8;
}

std::vector<internet_address> internet_addresses(const entry_reach* entry) {
  const std::vector<std::string_view>& flags = *entry->flags;
  // The hosts that stand in for a protocol flag without one.
  std::vector<internet_address> stand_ins;
  for (std::string_view flag : flags) {
    internet_address a;
    if (equal_ignoring_case(flag_name(flag), "INA") && ina_host(flag_value(flag), &a)) {
      a.source = address_source::ina;
      stand_ins.push_back(std::move(a));
    }
  }
  if (stand_ins.empty()) {
    internet_address a;
    if (is_host_name(entry->system, 2) || is_ipv4_address(entry->system)) {
      take_host(entry->system, false, &a);
      a.source = address_source::system;
      stand_ins.push_back(std::move(a));
    } else if (std::string ipv4 = phone_ipv4(entry->phone); !ipv4.empty()) {
      a.has_host = true;
      a.host = std::move(ipv4);
      a.source = address_source::phone;
      stand_ins.push_back(std::move(a));
    }
  }

  std::vector<internet_address> addresses;
  for (std::string_view flag : flags) {
    const internet_protocol* p = protocol_of(flag_name(flag));
    if (p == nullptr)
      continue;
    internet_address a;
    a.protocol = p->name;
    a.port = p->default_port;
    if (!read_value(flag_value(flag), &a)) {
      internet_address malformed;
      malformed.protocol = p->name;
      add_address(&addresses, std::move(malformed));
      continue;
    }
    if (a.has_host) {
      a.source = address_source::flag;
      add_address(&addresses, std::move(a));
      continue;
    }
    if (stand_ins.empty()) {
      add_address(&addresses, std::move(a));
      continue;
    }
    for (const internet_address& s : stand_ins) {
      internet_address b = s;
      b.protocol = a.protocol;
      b.port = a.port;
      add_address(&addresses, std::move(b));
    }
  }
  return addresses;
}

std::vector<email_address> email_addresses(const std::vector<std::string_view>& flags) {
  constexpr std::string_view EMAIL_FLAGS[] = {"ITX", "IUC", "IMI", "ISE", "EVY", "EMA"};
  std::string_view iem;
  for (std::string_view flag : flags)
    if (equal_ignoring_case(flag_name(flag), "IEM") && !flag_value(flag).empty()) {
      iem = flag_value(flag);
      break;
    }
  std::vector<email_address> out;
  for (std::string_view flag : flags) {
    const std::string_view name = flag_name(flag);
    for (std::string_view e : EMAIL_FLAGS) {
      if (!equal_ignoring_case(name, e))
        continue;
      email_address m;
      m.protocol = std::string(e);
      const std::string_view value = flag_value(flag).empty() ? iem : flag_value(flag);
      m.has_address = !value.empty();
      m.address = std::string(value);
      out.push_back(std::move(m));
    }
  }
  return out;
}

std::vector<std::string> gateway_names(const std::vector<std::string_view>& flags) {
  std::vector<std::string> out;
  for (std::string_view flag : flags) {
    if (flag.size() < 2 || ascii_upper(flag.front()) != 'G')
      continue;
    bool name = true;
    for (char c : flag.substr(1))
      name = name && is_letter_or_digit(c);
    if (name)
      out.emplace_back(flag.substr(1));
  }
  return out;
}

bool takes_incoming_ipv4(const std::vector<std::string_view>& flags) {
  for (std::string_view flag : flags)
    if (equal_ignoring_case(flag, "INO4"))
      return false;
  return true;
}
