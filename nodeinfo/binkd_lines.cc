#include "nodeinfo/binkd_lines.h"

#include "nodeinfo/internet_flags.h"

binkd_line binkd_node_line(const node_record* r, std::string* line, std::size_t* hosts_left_out) {
  *hosts_left_out = 0;
  if (r->status == "Down" || r->status == "Hold")
    return binkd_line::down_or_hold;
  std::string head = "node " + r->address;
  if (!r->domain.empty())
    head += "@" + r->domain;
  head += r->incoming_ipv4 ? " " : " -6 ";
  constexpr std::string_view TAIL = " -";
  std::string hosts;
  for (const internet_address& a : r->internet) {
    if (a.protocol != "binkp" || !a.has_host)
      continue;
    std::string host = a.is_ipv6 ? "[" + a.host + "]" : a.host;
    if (a.port != BINKP_PORT)
      host += ":" + std::to_string(a.port);
    const std::size_t size =
        head.size() + hosts.size() + (hosts.empty() ? 0 : 1) + host.size() + TAIL.size();
    if (*hosts_left_out != 0 || size > BINKD_LINE_SIZE) {
      ++*hosts_left_out;  // this one and every one after it
      continue;
    }
    if (!hosts.empty())
      hosts += ';';
    hosts += host;
  }
  if (hosts.empty())
    return binkd_line::no_host;
  *line = head + hosts + std::string(TAIL);
  return binkd_line::written;
}
