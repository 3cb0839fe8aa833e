// Fuzzes the nodelist entry reader that mknlx and nodeinfo share, and
// nodeinfo's reading of entries and I-flags.
//
// The input is nodelist text.  Its first byte picks where the text is cut
// into two pieces (as an edition that a nodediff made is held), and into
// blocks a source hands out: blocks that follow one another in memory (a
// line running on from one into the next is read in place), blocks held
// apart (it is copied), and blocks read one after another into one buffer,
// as nodeinfo reads a file it cannot map (it is copied before the next
// block overwrites it).  The reader must not crash, and:
// - the entries read from the pieces and from the blocks are those read
//   from the whole text;
// - the listed entries are what the compiler indexes (zones, nets, nodes);
// - every node nodeinfo finds by its own address (passing over the nets
//   nobody asks about) is the one a pattern over its zone finds (reading
//   every line), with the same record, and the same when the text comes
//   in blocks;
// - every entry's protocol flags give its internet addresses: at least one
//   for each, none twice, each host a host name or an IP address taken
//   from a flag, the system name or the phone, never other text; its JSON
//   is well-formed UTF-8 and its binkd node line one binkd reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "mknlx/compile.h"
#include "nodeinfo/binkd_lines.h"
#include "nodeinfo/internet_flags.h"
#include "nodeinfo/list_search.h"
#include "nodeinfo/node_record.h"
#include "nodeinfo/record_output.h"
#include "nodelist/entry_reader.h"

namespace {

struct read_entry {
  unsigned long line;
  entry_role role;
  nodelist_keyword keyword;
  std::uint16_t number;
  std::string text;

  bool operator==(const read_entry&) const = default;
};

// Every entry the reader gives, to its end.
std::vector<read_entry> drain(nodelist_reader* reader) {
  std::vector<read_entry> entries;
  nodelist_entry e;
  while (next_nodelist_entry(reader, &e))
    entries.push_back({e.line, e.role,
                       e.role == entry_role::refused ? nodelist_keyword::node : e.keyword, e.number,
                       std::string(e.text)});
  return entries;
}

std::vector<read_entry> entries_of(const std::vector<std::string_view>& pieces,
                                   unsigned long* dropped) {
  nodelist_reader reader;
  start_nodelist_reader(&reader, "FUZZ.LST", &pieces);
  std::vector<read_entry> entries = drain(&reader);
  *dropped = reader.dropped;
  return entries;
}

// How the blocks a source hands out lie in memory.
enum class block_memory {
  in_place,    // the first two views of the text, one after the other; the last a copy
  apart,       // each a copy of its own, all kept
  one_buffer,  // each read into the same buffer, over the one before it
};

// The text handed out by a source in three blocks, cut at the Ctrl-Z by
// the source, as nodeinfo's file reader hands out a file: cut at cut and
// halfway through the rest.
struct held_blocks {
  std::string copies[3];
  std::string_view blocks[3];
  block_memory memory = block_memory::in_place;
  std::string buffer;  // for one_buffer: as large as the largest block
  int next = 0;
};

void cut_blocks(std::string_view text, std::size_t cut, block_memory memory, held_blocks* b) {
  const std::size_t middle = cut + (text.size() - cut) / 2;
  const std::string_view parts[3] = {text.substr(0, cut), text.substr(cut, middle - cut),
                                     text.substr(middle)};
  b->memory = memory;
  for (int i = 0; i < 3; ++i) {
    if (memory != block_memory::in_place || i == 2) {
      b->copies[i].assign(parts[i]);
      b->blocks[i] = b->copies[i];
    } else {
      b->blocks[i] = parts[i];
    }
    b->buffer.resize(std::max(b->buffer.size(), parts[i].size()));
  }
}

bool next_block(void* source, std::string_view* piece, bool* ends) {
  auto* b = static_cast<held_blocks*>(source);
  if (b->next == 3)
    return false;
  *piece = b->blocks[b->next++];
  if (b->memory == block_memory::one_buffer) {
    piece->copy(b->buffer.data(), piece->size());
    *piece = std::string_view(b->buffer.data(), piece->size());
  }
  const std::size_t ctrl_z = piece->find('\x1A');
  *ends = ctrl_z != std::string_view::npos;
  *piece = piece->substr(0, ctrl_z);
  return true;
}

// A reader over the blocks (b must outlive it).
void start_block_reader(held_blocks* b, nodelist_reader* reader) {
  static const std::vector<std::string_view> none;
  reader->more = next_block;
  reader->source = b;
  reader->pieces_stay = b->memory != block_memory::one_buffer;
  start_nodelist_reader(reader, "FUZZ.LST", &none);
}

constexpr block_memory BLOCK_MEMORIES[] = {block_memory::in_place, block_memory::apart,
                                           block_memory::one_buffer};

std::vector<read_entry> entries_from_source(std::string_view text, std::size_t cut,
                                            block_memory memory) {
  held_blocks blocks;
  cut_blocks(text, cut, memory, &blocks);
  nodelist_reader reader;
  start_block_reader(&blocks, &reader);
  return drain(&reader);
}

void check_flags(const std::vector<read_entry>& entries) {
  for (const read_entry& e : entries) {
    const std::vector<std::string_view> fields = entry_fields(e.text);
    std::vector<std::string_view> flags(
        fields.begin() + std::min<std::ptrdiff_t>(7, static_cast<std::ptrdiff_t>(fields.size())),
        fields.end());
    std::size_t protocol_flags = 0;
    for (std::string_view f : flags) {
      const std::string_view name = f.substr(0, f.find(':'));
      for (const internet_protocol& p : INTERNET_PROTOCOLS)
        if (name.size() == 3 && (name[0] | 0x20) == (p.flag[0] | 0x20) &&
            (name[1] | 0x20) == (p.flag[1] | 0x20) && (name[2] | 0x20) == (p.flag[2] | 0x20))
          ++protocol_flags;
    }
    entry_reach reach;
    reach.system = fields.size() > 2 ? fields[2] : std::string_view();
    reach.phone = fields.size() > 5 ? fields[5] : std::string_view();
    reach.flags = &flags;
    const std::vector<internet_address> addresses = internet_addresses(&reach);
    fuzz_check((protocol_flags == 0) == addresses.empty(),
               "addresses come from protocol flags, at least one from each");
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      const internet_address& a = addresses[i];
      for (std::size_t j = 0; j < i; ++j)
        fuzz_check(!(addresses[j].protocol == a.protocol && addresses[j].host == a.host &&
                     addresses[j].port == a.port && addresses[j].has_host == a.has_host),
                   "no address twice");
      if (!a.has_host) {
        fuzz_check(a.source == address_source::none && a.host.empty(), "no host, no source");
        continue;
      }
      fuzz_check(a.port != 0, "a known host has a port");
      fuzz_check(
          a.is_ipv6 ? is_ipv6_address(a.host) : is_ipv4_address(a.host) || is_host_name(a.host, 1),
          "a host is a host name or an IP address, never other text");
      bool in_flag = false;
      for (std::string_view f : flags)
        in_flag = in_flag || f.find(a.host) != std::string_view::npos;
      switch (a.source) {
        case address_source::flag:
        case address_source::ina:
          fuzz_check(in_flag, "a flag's host is a piece of a flag's text");
          break;
        case address_source::system:
          fuzz_check(a.host == reach.system, "the system name's host is the system name");
          break;
        case address_source::phone:
          fuzz_check(reach.phone.starts_with("000-") && is_ipv4_address(a.host),
                     "the phone's host is an IPv4 address");
          break;
        case address_source::none:
          fuzz_check(false, "a known host has a source");
          break;
      }
    }
  }
}

// A node line binkd can read: "node ADDRESS [-6 ]HOSTS -", no blank but
// between its fields, no longer than binkd reads.
void check_binkd_line(const node_record* r) {
  std::string line;
  std::size_t left_out = 0;
  if (binkd_node_line(r, &line, &left_out) != binkd_line::written) {
    fuzz_check(line.empty() && left_out == 0, "no line, nothing left out of it");
    return;
  }
  fuzz_check(line.size() <= BINKD_LINE_SIZE, "a line binkd reads whole");
  fuzz_check(line.starts_with("node " + r->address + " ") && line.ends_with(" -"),
             "address first, password last");
  std::string_view hosts = std::string_view(line).substr(6 + r->address.size());
  hosts.remove_suffix(2);
  if (hosts.starts_with("-6 "))
    hosts.remove_prefix(3);
  fuzz_check(!hosts.empty() && hosts.find_first_of(" \t#\r\n") == std::string_view::npos,
             "the hosts are one field");
}

void check_search(std::string_view text, std::size_t cut, const std::vector<read_entry>& entries) {
  search_request request;
  std::vector<std::uint16_t> zones;
  for (const read_entry& e : entries)
    if (e.role == entry_role::listed && e.keyword == nodelist_keyword::zone &&
        std::find(zones.begin(), zones.end(), e.number) == zones.end() && zones.size() < 4)
      zones.push_back(e.number);
  for (std::uint16_t z : zones) {
    node_query q;
    fuzz_check(parse_node_query(std::to_string(z) + ":*/*.*", &q), "a pattern reads");
    request.queries.push_back(q);
  }
  const std::vector<std::string_view> pieces = {text};
  search_results all;
  search_list("FUZZ.LST", &pieces, &request, &all);
  std::size_t asked = 0;
  for (const std::vector<node_record>& answers : all.answers)
    for (const node_record& r : answers) {
      const std::string json = record_json(&r, false);
      fuzz_check(!nlohmann::json::parse(json, nullptr, false).is_discarded(), "JSON parses");
      check_binkd_line(&r);
      if (++asked > 12)
        continue;
      search_request one;
      node_query q;
      fuzz_check(parse_node_query(r.address, &q), "an address reads back");
      one.queries.push_back(q);
      search_results found;
      search_list("FUZZ.LST", &pieces, &one, &found);
      fuzz_check(!found.answers[0].empty(), "an entry is found by its own address");
      // The first entry of that address answers: it may be another one
      // of the same address that the pattern also listed.
      const node_record& first = found.answers[0][0];
      bool seen = false;
      for (const node_record& other : answers)
        seen = seen || record_json(&other, false) == record_json(&first, false);
      fuzz_check(seen, "the entry found is one that reading every line finds");
      // Passing over nets from block to block, lines run on in place or
      // copied: the same entry.
      for (const block_memory memory : BLOCK_MEMORIES) {
        held_blocks blocks;
        cut_blocks(text, cut, memory, &blocks);
        nodelist_reader reader;
        start_block_reader(&blocks, &reader);
        search_results in_blocks;
        search_entries("FUZZ.LST", &reader, &one, &in_blocks);
        fuzz_check(in_blocks.answers[0].size() == 1 &&
                       record_json(&in_blocks.answers[0][0], false) == record_json(&first, false),
                   "blocks give the entry the whole text gives");
      }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);

  unsigned long dropped_whole = 0;
  unsigned long dropped_pieces = 0;
  const std::vector<read_entry> whole = entries_of({text}, &dropped_whole);
  const std::vector<read_entry> pieces =
      entries_of({text.substr(0, cut), text.substr(cut)}, &dropped_pieces);
  fuzz_check(whole == pieces, "pieces read as the whole text");
  for (const block_memory memory : BLOCK_MEMORIES)
    fuzz_check(whole == entries_from_source(text, cut, memory),
               "blocks from a source read as the text: in place, held apart, in one buffer");
  fuzz_check(dropped_whole == dropped_pieces, "pieces drop what the whole text drops");

  nodelist_index index;
  compile_nodelist("FUZZ.LST", text, &index);
  unsigned long zones = 0;
  unsigned long nets = 0;
  unsigned long nodes = 0;
  for (const read_entry& e : whole) {
    if (e.role != entry_role::listed)
      continue;
    if (e.keyword == nodelist_keyword::zone)
      ++zones;
    else if (e.keyword == nodelist_keyword::region || e.keyword == nodelist_keyword::host)
      ++nets;
    else
      ++nodes;
  }
  fuzz_check(zones == index.zones && nets == index.nets && nodes == index.nodes,
             "the listed entries are what the compiler indexes");
  fuzz_check(dropped_whole == index.dropped, "the compiler drops what the reader drops");

  check_flags(whole);
  check_search(text, cut, whole);
  return 0;
}
