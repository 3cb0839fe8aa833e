#include "mknlx/test_lists.h"

#include <cstdio>

#include "mknlx/edition.h"

std::string edition_text(std::string_view first_line, std::string_view body) {
  char crc[8];
  std::snprintf(crc, sizeof crc, "%05u", unsigned{crc16_update(0, body)});
  return std::string(first_line) + " : " + crc + "\r\n" + std::string(body) + "\x1A";
}
