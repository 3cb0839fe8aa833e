#include "mknlx/compile.h"

#include <algorithm>

namespace {

void append_word(nodelist_index* index, std::uint16_t word) {
  index->words.push_back(word);
  ++index->blocks.back().count;
}

// The words of an entry that the reader lists (a refused line is in
// index->skipped already).
void compile_entry(nodelist_index* index, const nodelist_entry* entry) {
  switch (entry->keyword) {
    case nodelist_keyword::zone:
      index->blocks.push_back(zone_block{entry->number, index->words.size(), 0});
      append_word(index, NLX_ZONE_MARKER);
      append_word(index, entry->number);
      ++index->zones;
      return;
    case nodelist_keyword::region:
    case nodelist_keyword::host:
      append_word(index, NLX_NET_MARKER);
      append_word(index, entry->number);
      ++index->nets;
      return;
    default:
      append_word(index, entry->number);
      ++index->nodes;
      return;
  }
}

}  // namespace

void compile_nodelist(std::string_view file_name, const std::vector<std::string_view>& pieces,
                      nodelist_index* index) {
  nodelist_reader reader;
  reader.skipped = &index->skipped;
  start_nodelist_reader(&reader, file_name, &pieces);
  nodelist_entry entry;
  while (next_nodelist_entry(&reader, &entry))
    if (entry.role == entry_role::listed)
      compile_entry(index, &entry);
  index->dropped += reader.dropped;
}

void compile_nodelist(std::string_view file_name, std::string_view text, nodelist_index* index) {
  compile_nodelist(file_name, std::vector<std::string_view>{text}, index);
}

std::vector<std::uint16_t> ordered_index_words(const nodelist_index* index) {
  std::vector<zone_block> blocks = index->blocks;
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const zone_block& a, const zone_block& b) { return a.zone < b.zone; });
  std::vector<std::uint16_t> words;
  words.reserve(index->words.size());
  for (const zone_block& block : blocks) {
    const auto first = index->words.begin() + static_cast<std::ptrdiff_t>(block.first);
    words.insert(words.end(), first, first + static_cast<std::ptrdiff_t>(block.count));
  }
  return words;
}

std::string index_file_bytes(const std::vector<std::uint16_t>& words) {
  std::string bytes;
  bytes.reserve(words.size() * 2);
  for (std::uint16_t w : words) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  return bytes;
}
