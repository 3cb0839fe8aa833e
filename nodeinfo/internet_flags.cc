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

// The host of an INA flag: its value, an IPv6 address without brackets.
bool ina_host(std::string_view value, std::string_view* host, bool* bracketed) {
  if (value.size() >= 2 && value.front() == '[' && value.back() == ']') {
    *host = value.substr(1, value.size() - 2);
    *bracketed = true;
  } else {
    *host = value;
    *bracketed = false;
  }
  return !host->empty();
}

// Reads an I-flag's value into *a: port, host, host:port, [IPv6] or
// [IPv6]:port.  A value of several colons without brackets is an IPv6
// address written bare.
void read_value(std::string_view value, internet_address* a) {
  if (value.empty())
    return;
  if (is_all_digits(value)) {
    a->port = port_number(value);
    return;
  }
  if (value.front() == '[') {
    const std::size_t close = value.find(']');
    if (close != std::string_view::npos) {
      a->has_host = close > 1;
      a->host = value.substr(1, close - 1);
      a->bracketed = true;
      const std::string_view after = value.substr(close + 1);
      if (after.size() > 1 && after.front() == ':')
        a->port = port_number(after.substr(1));
      else if (!after.empty() && after != ":")
        a->port = 0;
      return;
    }
  }
  const std::size_t colon = value.find(':');
  if (colon != std::string_view::npos && value.find(':', colon + 1) == std::string_view::npos) {
    a->has_host = colon > 0;
    a->host = value.substr(0, colon);
    const std::string_view port = value.substr(colon + 1);
    if (!port.empty())
      a->port = port_number(port);
    return;
  }
  a->has_host = true;
  a->host = value;
}

}  // namespace

std::vector<internet_address> internet_addresses(const std::vector<std::string_view>& flags) {
  bool have_ina = false;
  std::string_view ina;
  bool ina_bracketed = false;
  for (std::string_view flag : flags)
    if (equal_ignoring_case(flag_name(flag), "INA") &&
        ina_host(flag_value(flag), &ina, &ina_bracketed)) {
      have_ina = true;
      break;
    }

  std::vector<internet_address> addresses;
  for (std::string_view flag : flags) {
    const internet_protocol* p = protocol_of(flag_name(flag));
    if (p == nullptr)
      continue;
    internet_address a;
    a.protocol = p->name;
    a.port = p->default_port;
    read_value(flag_value(flag), &a);
    if (!a.has_host && have_ina) {
      a.has_host = true;
      a.host = ina;
      a.bracketed = ina_bracketed;
    }
    addresses.push_back(a);
  }
  return addresses;
}
