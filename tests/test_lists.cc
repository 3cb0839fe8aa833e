#include "tests/test_lists.h"

#include <algorithm>
#include <cstdio>

#include "nodelist/crc16.h"

std::string edition_text(std::string_view first_line, std::string_view body) {
  char crc[8];
  std::snprintf(crc, sizeof crc, "%05u", unsigned{crc16_update(0, body)});
  return std::string(first_line) + " : " + crc + "\r\n" + std::string(body) + "\x1A";
}

run_result run_mknlx(const std::filesystem::path& work_dir, std::vector<std::string> args) {
  args.insert(args.begin(), MKNLX_PATH);
  run_options options;
  options.cwd = work_dir.string();
  return run_program(args, options);
}

std::vector<std::string> dir_entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
