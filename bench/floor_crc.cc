// floor_crc - a nodelist's CRC checked as nodeinfo checks it, and nothing
// more: the least that a lookup which checks the CRC can cost.
//
// usage: floor_crc LIST
//
// Maps the plain nodelist LIST as nodeinfo maps it, takes its CRC (mknlx's
// add_to_nodelist_crc) a window at a time as nodeinfo does, and
// writes one line: whether the CRC the first line states matches.  It
// reads no entry and answers no address, so a run of nodeinfo with one
// address costs at least this.  Status 0 when the CRC matches, 2 when it
// does not or cannot be read, 1 when the list cannot be mapped.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/mapped_file.h"
#include "nodeinfo/list_feed.h"
#include "nodelist/edition.h"
#include "nodelist/load.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floor_crc LIST\n", stderr);
    return 1;
  }
  mapped_file file;
  file.populate = false;
  std::string error;
  if (!map_file(argv[1], &file, &error)) {
    std::fprintf(stderr, "floor_crc: %s\n", error.c_str());
    return 1;
  }
  nodelist_crc_pass pass;
  for (std::size_t at = 0; at < file.bytes.size() && !pass.ended; at += LIST_BLOCK_SIZE)
    add_to_nodelist_crc(&pass, file.bytes.substr(at, LIST_BLOCK_SIZE));
  std::uint16_t stated = 0;
  std::uint16_t computed = 0;
  const bool matches = check_crc_pass(&pass, &stated, &computed) == crc_check::matches;
  std::printf("%s: CRC %s\n", argv[1], matches ? "matches" : "does not match");
  return matches ? 0 : 2;
}
