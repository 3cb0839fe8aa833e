// make_nodelist - writes a distribution nodelist and the nodediff of the
// week after it, for timing mknlx against other nodelist compilers.
//
// usage: make_nodelist DIR NODES
//
// Writes DIR/NODELIST.360 (Friday, December 26, 2025) with NODES node
// lines in 4 zones, 10 regions a zone and nets of 50 nodes, each line as
// long as a real one (about 80 bytes, with flags), and DIR/NODEDIFF.002,
// which makes the edition of January 2, 2026 from it: one node line in
// 100 changed, one in 500 deleted, one net of new nodes added.  Both carry
// their CRC in the first line, as the network publishes them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "nodelist/crc16.h"

namespace {

constexpr int ZONES = 4;
constexpr int REGIONS_PER_ZONE = 10;
constexpr int NODES_PER_NET = 50;
// Net numbers are the region's number times a stride and the net's place
// in the region: 1001 to 1100 in region 10 while a region has at most 100
// nets.  A longer region gets a wider stride (200, 300, ...), so that no
// net number comes twice; the highest stride keeps them below 65,535.
constexpr int REGION_STRIDE = 100;
constexpr int LAST_REGION = 10 * ZONES + REGIONS_PER_ZONE - 1;
constexpr int MOST_NODES = (65'000 / (LAST_REGION + 1)) / REGION_STRIDE * REGION_STRIDE *
                           REGIONS_PER_ZONE * ZONES * NODES_PER_NET;

// The stride for a zone of nets nets: a region holds up to ceil(nets / 10).
int region_stride(int nets) {
  const int per_region = (nets + REGIONS_PER_ZONE - 1) / REGIONS_PER_ZONE;
  const int stride = (per_region + REGION_STRIDE - 1) / REGION_STRIDE * REGION_STRIDE;
  return stride < REGION_STRIDE ? REGION_STRIDE : stride;
}

std::string node_line(int zone, int net, int node, int variant) {
  char line[160];
  std::snprintf(line, sizeof line,
                ",%d,Node_%d_%d_%d_BBS,City_%d,Sysop_%d_%d,%d-555-%03d-%04d,9600,CM,XA,IBN,"
                "INA:n%d.f%d.z%d.example.org%s\r\n",
                node, zone, net, node, net, node, variant, zone, net % 1000, node, node, net, zone,
                variant != 0 ? ",V34" : "");
  return line;
}

struct list_line {
  std::string text;
  bool is_node;
};

std::vector<list_line> make_lines(int nodes) {
  std::vector<list_line> lines;
  const int per_zone = (nodes + ZONES - 1) / ZONES;
  int written = 0;
  for (int zone = 1; zone <= ZONES && written < nodes; ++zone) {
    lines.push_back({"Zone," + std::to_string(zone) + ",Zone_" + std::to_string(zone) +
                         ",Somewhere,Zone_Coord," + std::to_string(zone) +
                         "-555-000-0000,9600,CM\r\n",
                     false});
    const int nets = (per_zone + NODES_PER_NET - 1) / NODES_PER_NET;
    const int stride = region_stride(nets);
    for (int n = 0; n < nets && written < nodes; ++n) {
      const int region = 10 * zone + n * REGIONS_PER_ZONE / nets;
      const int net = stride * region + n % stride + 1;
      if (n == 0 || region != 10 * zone + (n - 1) * REGIONS_PER_ZONE / nets)
        lines.push_back({"Region," + std::to_string(region) + ",Region_" + std::to_string(region) +
                             ",Somewhere,Region_Coord,1-555-100-0000,9600,CM\r\n",
                         false});
      lines.push_back({"Host," + std::to_string(net) + ",Net_" + std::to_string(net) +
                           ",Somewhere,Net_Coord,1-555-200-0000,9600,CM\r\n",
                       false});
      for (int node = 1; node <= NODES_PER_NET && written < nodes; ++node, ++written)
        lines.push_back({node_line(zone, net, node, 0), true});
    }
  }
  return lines;
}

std::string first_line(const char* date, int day, const std::string& body) {
  char crc[8];
  std::snprintf(crc, sizeof crc, "%05u", unsigned{crc16_update(0, body)});
  return std::string(";A FidoNet Nodelist for ") + date + " -- Day number " +
         (day < 10    ? "00"
          : day < 100 ? "0"
                      : "") +
         std::to_string(day) + " : " + crc + "\r\n";
}

bool write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_nodelist DIR NODES\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const int nodes = std::atoi(argv[2]);
  if (nodes < 1 || nodes > MOST_NODES) {
    std::fprintf(stderr, "make_nodelist: NODES must be from 1 to %d\n", MOST_NODES);
    return 2;
  }
  const std::vector<list_line> lines = make_lines(nodes);
  // The added net's number lies above every other net's.
  const int per_zone_nets = ((nodes + ZONES - 1) / ZONES + NODES_PER_NET - 1) / NODES_PER_NET;
  const int highest_net = region_stride(per_zone_nets) * (LAST_REGION + 1);
  const int added_net = highest_net < 9999 ? 9999 : highest_net + 1;

  std::string old_body;
  for (const list_line& l : lines)
    old_body += l.text;
  const std::string old_first = first_line("Friday, December 26, 2025", 360, old_body);

  // The next edition and the diff that makes it, line by line.
  std::string new_body;
  std::string commands;
  int copied = 0;
  const auto flush_copies = [&] {
    if (copied > 0)
      commands.append("C").append(std::to_string(copied)).append("\r\n");
    copied = 0;
  };
  int node_count = 0;
  for (const list_line& l : lines) {
    const int k = l.is_node ? ++node_count : 0;
    if (l.is_node && k % 500 == 0) {
      flush_copies();
      commands += "D1\r\n";
    } else if (l.is_node && k % 100 == 0) {
      std::string changed = l.text;
      changed.insert(changed.size() - 2, ",V34");
      flush_copies();
      commands += "D1\r\nA1\r\n" + changed;
      new_body += changed;
    } else {
      ++copied;
      new_body += l.text;
    }
  }
  flush_copies();
  const std::string net_text = std::to_string(added_net);
  std::string added =
      "Host," + net_text + ",Net_" + net_text + ",Somewhere,Net_Coord,1-555-999-0000,9600,CM\r\n";
  for (int node = 1; node <= NODES_PER_NET; ++node)
    added += node_line(ZONES, added_net, node, 1);
  commands.append("A").append(std::to_string(NODES_PER_NET + 1)).append("\r\n").append(added);
  new_body += added;
  const std::string new_first = first_line("Friday, January 2, 2026", 2, new_body);

  const std::string diff = old_first + "D1\r\nA1\r\n" + new_first + commands + "\x1A";
  if (!write(dir + "/NODELIST.360", old_first + old_body + "\x1A") ||
      !write(dir + "/NODEDIFF.002", diff)) {
    std::fprintf(stderr, "make_nodelist: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("%d nodes, %zu lines; diff %zu bytes\n", node_count, lines.size(), diff.size());
  return 0;
}
