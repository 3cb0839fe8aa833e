#include "nodeinfo/record_output.h"

#include <nlohmann/json.hpp>

#include "host/term_text.h"
#include "host/utf8.h"
#include "nodeinfo/node_address.h"

namespace {

using json = nlohmann::ordered_json;

// One line; every control character escaped, DEL and the C1 controls
// as vesk escapes them (the library leaves them as they are).
std::string dumped(const json& value, bool ascii_only) {
  return json_with_controls_escaped(
      value.dump(-1, ' ', ascii_only, json::error_handler_t::replace));
}

json or_null(bool has, const std::string& value) {
  return has ? json(value) : json(nullptr);
}

// A line of the block: its label, then the value as the list wrote it
// ("-" for an empty one).
void put_line(std::FILE* stream, std::string_view label, std::string_view value) {
  // The precision is needed because a string_view may lack a closing NUL. Padding to 9 puts each
  // value in column 13.
  std::fprintf(stream, "  %-9.*s ", static_cast<int>(label.size()), label.data());
  put_untrusted_text(stream, value.empty() ? std::string_view("-") : value);
  std::fputc('\n', stream);
}

// The separator depends on what has been collected so far, so empty items at the front leave none:
// "" and "CM" give "CM".
std::string joined(const std::vector<std::string>& items, std::string_view between) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty())
      out += between;
    out += item;
  }
  return out;
}

// Where an address's host came from, as JSON names it ("" for none).
std::string_view source_name(address_source source) {
  switch (source) {
    case address_source::flag:
      return "flag";
    case address_source::ina:
      return "ina";
    case address_source::system:
      return "system";
    case address_source::phone:
      return "phone";
    case address_source::none:
      break;
  }
  return {};
}

}  // namespace

std::string record_json(const node_record* r, bool ascii_only) {
  json j;
  j["address"] = r->address;
  j["domain"] = or_null(!r->domain.empty(), r->domain);
  j["listed"] = true;
  j["status"] = std::string(r->status);
  j["system"] = r->system;
  j["location"] = r->location;
  j["sysop"] = r->sysop;
  j["phone"] = r->phone;
  if (!r->has_speed)
    j["speed"] = nullptr;
  else if (r->speed_is_number && r->speed.size() <= 9)
    j["speed"] = std::stoul(r->speed);
  else
    j["speed"] = r->speed;
  j["flags"] = r->flags;
  json internet = json::array();
  for (const internet_address& a : r->internet) {
    json address;
    address["protocol"] = std::string(a.protocol);
    address["host"] = or_null(a.has_host, a.host);
    address["port"] = a.port != 0 ? json(a.port) : json(nullptr);
    const std::string_view source = source_name(a.source);
    address["source"] = source.empty() ? json(nullptr) : json(std::string(source));
    internet.push_back(std::move(address));
  }
  j["internet"] = std::move(internet);
  json email = json::array();
  for (const email_address& e : r->email) {
    json address;
    address["protocol"] = e.protocol;
    address["address"] = or_null(e.has_address, e.address);
    email.push_back(std::move(address));
  }
  j["email"] = std::move(email);
  j["gateways"] = r->gateways;
  j["incoming_ipv4"] = r->incoming_ipv4;
  j["zone"] = r->zone;
  j["region"] = r->has_region ? json(r->region) : json(nullptr);
  j["net"] = r->net;
  j["node"] = r->node;
  j["point"] = r->point;
  j["hub"] = or_null(!r->hub.empty(), r->hub);
  if (r->is_point)
    j["boss"] = r->boss;
  j["list"] = r->list;
  j["line"] = r->line;
  return dumped(j, ascii_only);
}

std::string unlisted_json(std::string_view address, std::string_view domain, bool ascii_only) {
  json j;
  j["address"] = std::string(address);
  j["domain"] = domain.empty() ? json(nullptr) : json(std::string(domain));
  j["listed"] = false;
  return dumped(j, ascii_only);
}

std::string no_sysop_json(std::string_view text, bool ascii_only) {
  json j;
  j["sysop"] = std::string(text);
  j["listed"] = false;
  return dumped(j, ascii_only);
}

std::string internet_text(const internet_address* a) {
  std::string out(a->protocol);
  out += ' ';
  if (!a->has_host)
    out += "(no host)";
  else if (a->is_ipv6)
    out += "[" + a->host + "]";  // however the flag wrote it
  else
    out += a->host;
  out += ':';
  out += a->port != 0 ? std::to_string(a->port) : std::string("(no port)");
  if (a->source == address_source::system)
    out += " (from the system name)";
  else if (a->source == address_source::phone)
    out += " (from the phone)";
  return out;
}

std::string address_with_domain(std::string_view address, std::string_view domain) {
  std::string out(address);
  if (!domain.empty())
    out += "@" + std::string(domain);
  return out;
}

void put_record_text(std::FILE* stream, const node_record* r) {
  put_untrusted_text(stream, address_with_domain(r->address, r->domain));
  std::fputs("  ", stream);
  put_untrusted_text(stream, r->status);
  std::fputc('\n', stream);
  put_line(stream, "system", r->system);
  put_line(stream, "location", r->location);
  put_line(stream, "sysop", r->sysop);
  put_line(stream, "phone", r->phone);
  put_line(stream, "speed", r->has_speed ? r->speed : std::string("-"));
  put_line(stream, "flags", joined(r->flags, ","));
  for (const internet_address& a : r->internet)
    put_line(stream, "internet", internet_text(&a));
  if (!r->incoming_ipv4)
    put_line(stream, "internet", "no incoming IPv4");
  for (const email_address& e : r->email)
    put_line(stream, "email", e.protocol + " " + (e.has_address ? e.address : "(no address)"));
  if (!r->gateways.empty())
    put_line(stream, "gateway", joined(r->gateways, ", "));
  std::string route = "zone " + std::to_string(r->zone);
  if (r->is_point) {
    route += ", boss " + r->boss;
  } else {
    if (r->has_region)
      route += ", region " + std::to_string(r->region);
    // A Zone or Region line is its own coordinator: no host, no hub.
    if (r->status != "Zone" && r->status != "Region")
      route += ", host " + address_text(r->zone, r->net, 0, 0);
    if (!r->hub.empty())
      route += ", hub " + r->hub;
  }
  put_line(stream, "route", route);
  put_line(stream, "list", r->list + " line " + std::to_string(r->line));
}

void put_unlisted_text(std::FILE* stream, std::string_view address, std::string_view lists) {
  put_untrusted_text(stream, address);
  std::fputs("  not listed in ", stream);
  put_untrusted_text(stream, lists);
  std::fputc('\n', stream);
}
