// Fuzzes the nodelist compiler.
//
// The input is nodelist text; a NUL byte, if there is one, splits it into
// two files compiled into the same index, the second after the first.
// The compiler must not crash, and of what it compiled:
// - the zone blocks tile the words, each opening with a zone marker and its
//   zone number, and the counts in the index agree with the words;
// - the ordered words, as index file bytes, read back cleanly with
//   list_index_nodes, one listed node per entry, with zones that never
//   decrease from one zone marker to the next;
// - every skipped line is reported with its file's name and a line number
//   within that file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/text.h"
#include "mknlx/compile.h"
#include "nlx/index_reader.h"

namespace {

constexpr std::string_view FILE_NAMES[] = {"FIRST.LST", "SECOND.LST"};

struct word_counts {
  unsigned long zones = 0;
  unsigned long nets = 0;
  unsigned long nodes = 0;
};

// Counts the entries of an index's words, which must pair every marker
// with its number; checks along the way that zone numbers never decrease.
word_counts count_entries(const std::vector<std::uint16_t>& words, bool zones_ordered) {
  word_counts counts;
  bool seen_zone = false;
  std::uint16_t zone = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == NLX_ZONE_MARKER || words[i] == NLX_NET_MARKER) {
      fuzz_check(i + 1 < words.size(), "every marker is followed by its number");
      if (words[i] == NLX_ZONE_MARKER) {
        if (zones_ordered)
          fuzz_check(!seen_zone || words[i + 1] >= zone, "zone markers never decrease");
        seen_zone = true;
        zone = words[i + 1];
        ++counts.zones;
      } else {
        ++counts.nets;
      }
      ++i;
    } else {
      ++counts.nodes;
    }
  }
  return counts;
}

void check_blocks(const nodelist_index* index) {
  std::size_t next = 0;
  for (const zone_block& block : index->blocks) {
    fuzz_check(block.first == next, "zone blocks follow each other without gaps");
    fuzz_check(block.count >= 2 && block.first + block.count <= index->words.size(),
               "a zone block holds at least its marker and lies within the words");
    fuzz_check(
        index->words[block.first] == NLX_ZONE_MARKER && index->words[block.first + 1] == block.zone,
        "a zone block opens with its zone marker and number");
    next = block.first + block.count;
  }
  fuzz_check(next == index->words.size(), "the zone blocks hold every word");
}

void check_counts(const nodelist_index* index, word_counts counts) {
  fuzz_check(counts.zones == index->zones, "the zone count agrees with the zone markers");
  fuzz_check(counts.nets == index->nets, "the net count agrees with the net markers");
  fuzz_check(counts.nodes == index->nodes, "the node count agrees with the node words");
  fuzz_check(index->blocks.size() == index->zones, "one zone block per zone marker");
}

void check_read_back(const nodelist_index* index, const std::vector<std::uint16_t>& ordered) {
  const std::string bytes = index_file_bytes(ordered);
  fuzz_check(bytes.size() == 2 * ordered.size(), "two bytes per word");
  std::vector<listed_node> nodes;
  fuzz_check(list_index_nodes(bytes, &nodes) == index_end::clean,
             "the index file reads back to its end");
  fuzz_check(nodes.size() == index->zones + index->nets + index->nodes,
             "one listed node per index entry");
  for (std::size_t i = 1; i < nodes.size(); ++i)
    fuzz_check(nodes[i - 1].zone <= nodes[i].zone, "listed zones never decrease");
}

void check_skipped(const nodelist_index* index, std::size_t first, std::string_view file_name,
                   std::string_view text) {
  // Lines as the compiler counts them: up to each newline, a Ctrl-Z ends
  // the file.
  const std::string_view read = before_ctrl_z(text);
  std::size_t lines = 0;
  for (std::size_t pos = 0; pos < read.size(); ++lines) {
    const std::size_t newline = read.find('\n', pos);
    pos = newline == std::string_view::npos ? read.size() : newline + 1;
  }
  for (std::size_t i = first; i < index->skipped.size(); ++i) {
    const skipped_line& s = index->skipped[i];
    fuzz_check(s.line >= 1 && s.line <= lines, "a skipped line's number lies within its file");
    const std::string prefix = std::string(file_name) + ":" + std::to_string(s.line) + ": ";
    fuzz_check(std::string_view(s.message).substr(0, prefix.size()) == prefix,
               "a skipped line's message starts with FILE:LINE: ");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view files[] = {input.substr(0, split), split == std::string_view::npos
                                                                ? std::string_view()
                                                                : input.substr(split + 1)};

  nodelist_index index;
  for (std::size_t f = 0; f < 2; ++f) {
    if (f == 1 && split == std::string_view::npos)
      break;
    const std::size_t skipped_before = index.skipped.size();
    compile_nodelist(FILE_NAMES[f], files[f], &index);
    check_skipped(&index, skipped_before, FILE_NAMES[f], files[f]);
  }

  check_blocks(&index);
  check_counts(&index, count_entries(index.words, false));
  const std::vector<std::uint16_t> ordered = ordered_index_words(&index);
  fuzz_check(ordered.size() == index.words.size(), "ordering keeps every word");
  check_counts(&index, count_entries(ordered, true));
  check_read_back(&index, ordered);
  return 0;
}
