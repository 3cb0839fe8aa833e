#include "nodeinfo/binkd_lines.h"

#include "nodeinfo/internet_flags.h"

binkd_line binkd_node_line(const node_record* r, std::string* line) {
  if (r->status == "Down" || r->status == "Hold")
    return binkd_line::down_or_hold;
  std::string hosts;
  for (const internet_address& a : r->internet) {
    if (a.protocol != "binkp" || !a.has_host)
      continue;
    if (!hosts.empty())
      hosts += ';';
    hosts += a.is_ipv6 ? "[" + a.host + "]" : a.host;
    if (a.port != BINKP_PORT)
      hosts += ":" + std::to_string(a.port);
  }
  if (hosts.empty())
    return binkd_line::no_host;
  *line = "node " + r->address;
  if (!r->domain.empty())
    *line += "@" + r->domain;
  *line += r->incoming_ipv4 ? " " : " -6 ";
  *line += hosts;
  *line += " -";
  return binkd_line::written;
}
