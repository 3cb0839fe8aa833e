#include "nodeinfo/list_search.h"

#include <algorithm>
#include <unordered_set>

#include "host/ascii.h"
#include "host/text.h"
#include "nodeinfo/network.h"
#include "nodelist/entry_reader.h"

namespace {

// A node the entries below refer to: the boss of a Boss section, or the
// entry that a Point line is a point of.
struct node_ref {
  bool valid = false;
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
};

struct walk {
  std::string_view list_name;
  const search_request* request = nullptr;
  search_results* results = nullptr;
  std::vector<std::size_t> open;  // the queries still looked for in this list
  // For each pattern, the addresses that earlier lists gave it.
  std::vector<std::unordered_set<std::uint64_t>> earlier;
  std::vector<std::uint64_t> searched_here;  // a sysop search's addresses of this list

  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  bool has_region = false;
  std::uint16_t region = 0;
  bool has_hub = false;
  std::uint16_t hub_node = 0;  // in zone:net
  node_ref parent;             // the last entry that is not a point
  node_ref boss;               // of the Boss section
  bool boss_line = false;      // a Boss line with an address was read
};

// A point number: 1 to 65535, read as the entries' numbers are read.
bool read_point_number(std::string_view field, std::uint16_t* point) {
  return read_entry_number(field, point) && *point != 0;
}

// A Boss line's address: zone:net/node, with or without the point .0 and
// @domain.
bool read_boss(std::string_view field, node_ref* boss) {
  node_query q;
  if (!parse_node_query(field, &q) || !query_is_exact(&q) || (q.point_given && q.point.value != 0))
    return false;
  *boss = node_ref{true, q.zone, q.net.value, q.node.value};
  return true;
}

bool net_wanted(const walk* w, std::uint16_t zone, std::uint16_t net) {
  if (w->request->every_entry)
    return true;
  for (std::size_t i : w->open)
    if (query_takes_net(&w->request->queries[i], zone, net))
      return true;
  return false;
}

// What a record of the entry would be, route and list included.
struct entry_place {
  nodelist_keyword keyword;
  bool is_point;
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t point;
};

node_record make_record(const walk* w, const nodelist_entry* entry, const entry_place& p) {
  node_record r;
  r.address = address_text(p.zone, p.net, p.node, p.point);
  r.status = entry_status(p.keyword, p.is_point);
  read_record_fields(entry->text, &r);
  r.zone = p.zone;
  r.net = p.net;
  r.node = p.node;
  r.point = p.point;
  r.is_point = p.is_point;
  if (p.is_point) {
    r.boss = address_text(p.zone, p.net, p.node, 0);
  } else {
    r.has_region = w->has_region && p.keyword != nodelist_keyword::zone;
    r.region = w->region;
    const bool routed = p.keyword != nodelist_keyword::zone &&
                        p.keyword != nodelist_keyword::region &&
                        p.keyword != nodelist_keyword::host;
    if (routed && w->has_hub)
      r.hub = address_text(p.zone, p.net, w->hub_node, 0);
  }
  r.domain = std::string(w->request->list_domain);
  r.list = std::string(w->list_name);
  r.line = entry->line;
  return r;
}

// True when an earlier list of the same network gave the address.
bool searched_before(const walk* w, std::uint64_t key) {
  for (const searched_addresses& s : w->results->searched)
    if (same_network(s.domain, w->request->list_domain) &&
        std::binary_search(s.keys.begin(), s.keys.end(), key))
      return true;
  return false;
}

// Offers an entry to what is asked.  An address that an earlier list
// gives is that list's to answer.
void offer(walk* w, const nodelist_entry* entry, const entry_place& p) {
  const std::uint64_t key = address_key(p.zone, p.net, p.node, p.point);
  if (w->request->by_sysop || w->request->every_entry) {
    if (searched_before(w, key))
      return;
    if (w->request->keep_addresses)
      w->searched_here.push_back(key);
    if (w->request->every_entry) {
      node_record r = make_record(w, entry, p);
      w->request->take_entry(w->request->take_context, &r);
    } else if (folded_name(entry_sysop_field(entry->text)).find(w->request->sysop) !=
               std::string::npos) {
      w->results->sysop_matches.push_back(make_record(w, entry, p));
    }
    return;
  }
  bool answered = false;
  for (std::size_t k = 0; k < w->open.size(); ++k) {
    const std::size_t i = w->open[k];
    const node_query* q = &w->request->queries[i];
    if (!query_matches(q, p.zone, p.net, p.node, p.point, p.is_point) ||
        w->earlier[i].contains(key))
      continue;
    w->results->answers[i].push_back(make_record(w, entry, p));
    if (query_is_exact(q)) {
      w->open[k] = static_cast<std::size_t>(-1);
      answered = true;
    }
  }
  if (answered)
    std::erase(w->open, static_cast<std::size_t>(-1));
}

void take_listed(walk* w, const nodelist_entry* e) {
  const std::uint16_t n = e->number;
  std::uint16_t node = n;
  switch (e->keyword) {
    case nodelist_keyword::zone:
      w->zone = n;
      w->net = n;
      w->has_region = false;
      w->has_hub = false;
      node = 0;
      break;
    case nodelist_keyword::region:
      w->net = n;
      w->has_region = true;
      w->region = n;
      w->has_hub = false;
      node = 0;
      break;
    case nodelist_keyword::host:
      w->net = n;
      w->has_hub = false;
      node = 0;
      break;
    case nodelist_keyword::hub:
      w->has_hub = true;
      w->hub_node = n;
      break;
    default:
      break;
  }
  if (node == 0)
    w->boss = node_ref{};
  w->parent = node_ref{true, w->zone, w->net, node};
  offer(w, e, entry_place{e->keyword, false, w->zone, w->net, node, 0});
}

void take_point(walk* w, const nodelist_entry* e) {
  const node_ref* of = nullptr;
  switch (e->keyword) {
    case nodelist_keyword::boss:
      if (read_boss(entry_number_field(e->text), &w->boss))
        w->boss_line = true;
      else
        w->boss = node_ref{};
      w->parent = w->boss;  // the Point lines of its section are its points
      return;
    case nodelist_keyword::point:
      of = &w->parent;
      break;
    case nodelist_keyword::node:
    case nodelist_keyword::pvt:
    case nodelist_keyword::hold:
    case nodelist_keyword::down:
      of = &w->boss;
      break;
    default:
      return;  // a Hub line in a Boss section: neither a node nor a point
  }
  std::uint16_t point = 0;
  if (!of->valid || !read_point_number(entry_number_field(e->text), &point))
    return;
  offer(w, e, entry_place{e->keyword, true, of->zone, of->net, of->node, point});
}

// True for the text of a Hub line (refused: its keyword is not set).
bool is_hub_line(std::string_view text) {
  return equal_ignoring_case(trim_blanks(text.substr(0, text.find(','))), "Hub");
}

// Whether the ordinary lines that follow can be asked for: the entries of
// the current net, or the points of the current boss.
bool ordinary_lines_wanted(const walk* w, const nodelist_reader* reader) {
  if (reader->in_points)
    return w->boss.valid && net_wanted(w, w->boss.zone, w->boss.net);
  return reader->in_zone && net_wanted(w, w->zone, w->net);
}

}  // namespace

bool search_list(std::string_view list_name, const std::vector<std::string_view>* text,
                 const search_request* request, search_results* results) {
  nodelist_reader reader;
  start_nodelist_reader(&reader, list_name, text);
  return search_entries(list_name, &reader, request, results);
}

bool search_entries(std::string_view list_name, nodelist_reader* reader,
                    const search_request* request, search_results* results) {
  results->answers.resize(request->queries.size());
  walk w;
  w.list_name = list_name;
  w.request = request;
  w.results = results;
  w.earlier.resize(request->queries.size());
  for (std::size_t i = 0; i < request->queries.size(); ++i) {
    const node_query* q = &request->queries[i];
    if (!same_network(request->list_domain, q->domain))
      continue;
    if (!query_is_exact(q)) {
      for (const node_record& r : results->answers[i])
        if (same_network(r.domain, request->list_domain))
          w.earlier[i].insert(address_key(r.zone, r.net, r.node, r.point));
      w.open.push_back(i);
    } else if (results->answers[i].empty()) {
      w.open.push_back(i);
    }
  }

  nodelist_entry entry;
  while (next_nodelist_entry(reader, &entry)) {
    switch (entry.role) {
      case entry_role::refused:
        w.parent = node_ref{};
        if (is_hub_line(entry.text))
          w.has_hub = false;  // the nodes below it have no hub they can be given
        break;
      case entry_role::listed:
        take_listed(&w, &entry);
        break;
      case entry_role::point:
        take_point(&w, &entry);
        break;
    }
    if (request->by_sysop || request->every_entry)
      continue;
    // Up to its first Zone or Boss line, whether the list is one is not known.
    if (w.open.empty() && (reader->in_zone || w.boss_line))
      return true;
    if (!ordinary_lines_wanted(&w, reader)) {
      const unsigned long before = reader->line;
      skip_ordinary_lines(reader);
      // A Point line after them is a point of a node passed over.
      if (reader->line != before && !reader->in_points)
        w.parent = node_ref{};
    }
  }
  if (!w.searched_here.empty()) {
    searched_addresses kept;
    kept.domain = std::string(request->list_domain);
    kept.keys = std::move(w.searched_here);
    std::sort(kept.keys.begin(), kept.keys.end());
    kept.keys.erase(std::unique(kept.keys.begin(), kept.keys.end()), kept.keys.end());
    results->searched.push_back(std::move(kept));
  }
  return reader->in_zone || w.boss_line;
}
