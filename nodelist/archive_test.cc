#include "nodelist/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/test_lists.h"

namespace {

const std::string LIST = ";A FidoNet Nodelist for Friday, January 2, 2026\r\nZone,1\r\n\x1A";

TEST(UnpackList, ZipGzipAnd7zHoldingOneNodelist) {
  // A plain tar is told by its contents too, as a .tgz is by its gzip.
  for (const std::string& bytes :
       {packed({{"NODELIST.002", LIST}}, "zip"), packed({{"NODELIST.002", LIST}}, "7zip"),
        packed({{"data", LIST}}, "gzip"), packed({{"NODELIST.002", LIST}}, "ustar"),
        packed({{"NODELIST.002", LIST}}, "gnutar")}) {
    std::string data = bytes;
    std::string error;
    EXPECT_TRUE(looks_packed(data));
    EXPECT_EQ(unpack_list("NODELIST.Z02", "mknlx", &data, &error), unpack_result::unpacked)
        << error;
    EXPECT_EQ(data, LIST);
  }
}

// A compressed list whose first line is an entry, not a comment: no
// text format of libarchive's (mtree) takes it for a file list.
TEST(UnpackList, ACompressedListThatStartsWithAnEntry) {
  for (const std::string& list : {std::string("Zone,1\r\n,2,Node\r\n"), std::string("Zone,1\r\n"),
                                  std::string("Host,2 size=3\r\n")}) {
    std::string data = packed({{"data", list}}, "gzip");
    std::string error;
    EXPECT_EQ(unpack_list("list.gz", "mknlx", &data, &error), unpack_result::unpacked) << error;
    EXPECT_EQ(data, list);
  }
}

TEST(UnpackList, TextStaysAsItIs) {
  for (const std::string& text : {LIST, std::string("\x1A"), std::string(""),
                                  std::string("\xFF\xFF\x01\x00", 4), std::string("PK")}) {
    std::string data = text;
    std::string error;
    EXPECT_FALSE(looks_packed(data));
    EXPECT_EQ(unpack_list("f", "mknlx", &data, &error), unpack_result::text);
    EXPECT_EQ(data, text);
  }
}

TEST(UnpackList, RefusesWhatItCannotRead) {
  struct refused {
    std::string bytes;
    unpack_result result;
    std::string error;
  };
  std::string arc = std::string("\x1A\x08") + "NODELIST.002" + std::string(40, '\0');
  std::string arj = std::string("\x60\xEA") + std::string(40, '\x01');
  std::string zip = packed({{"NODELIST.002", LIST}}, "zip");
  const refused cases[] = {
      {arc, unpack_result::unreadable,
       "L: an ARC archive, which mknlx does not read; unpack it with nomarch (Debian package "
       "nomarch) or arc (package arc)"},
      {arj, unpack_result::unreadable,
       "L: an ARJ archive, which mknlx does not read; unpack it with arj (Debian package arj)"},
      {packed({{"NODELIST.002", LIST}, {"README", "x"}}, "zip"), unpack_result::failed,
       "L: the archive holds more than one file (NODELIST.002, README), not one nodelist"},
      {packed({}, "zip"), unpack_result::failed, "L: the archive holds no file"},
  };
  for (const refused& c : cases) {
    std::string data = c.bytes;
    std::string error;
    EXPECT_TRUE(looks_packed(data));
    EXPECT_EQ(unpack_list("L", "mknlx", &data, &error), c.result) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(data, c.bytes);  // nothing of it taken
  }
  // A damaged zip: an error from the library, and the bytes left alone.
  std::string cut = zip.substr(0, zip.size() / 2);
  cut[40] = static_cast<char>(cut[40] ^ 0x55);
  std::string error;
  EXPECT_EQ(unpack_list("L", "mknlx", &cut, &error), unpack_result::failed);
  EXPECT_TRUE(error.starts_with("L: ")) << error;
}

}  // namespace
