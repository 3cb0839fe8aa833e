// A build without libarchive refuses packed lists and says why.
#include "nodelist/archive.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(UnpackListWithoutLibarchive, RefusesPackedListsAndKeepsText) {
  for (const std::string& bytes :
       {std::string("PK\x03\x04 the rest of a zip"), std::string("\x1F\x8B\x08 gzip")}) {
    std::string list = bytes;
    std::string error;
    EXPECT_EQ(unpack_list("NODELIST.Z23", "mknlx", &list, &error), unpack_result::unreadable);
    EXPECT_EQ(error,
              "NODELIST.Z23: a packed nodelist (zip, RAR, gzip, ...): archives are not supported "
              "in this build of mknlx; unpack it first");
  }
  std::string text = ";A FidoNet Nodelist\r\nZone,1,Z\r\n";
  std::string error;
  EXPECT_EQ(unpack_list("NODELIST.023", "mknlx", &text, &error), unpack_result::text);
  EXPECT_EQ(text, ";A FidoNet Nodelist\r\nZone,1,Z\r\n");
}

}  // namespace
