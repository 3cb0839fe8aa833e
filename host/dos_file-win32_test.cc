// The Windows forms of the file opens: binary reading, the sharing modes
// of the index and of execute files, and what counts as a regular file.
#include "host/dos_file.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

class InDirectory : public testing::Test {
 protected:
  temp_cwd cwd_;
};

// A handle of "another program": opened with the given sharing.
struct other_program {
  HANDLE h;
  other_program(const wchar_t* name, DWORD access, DWORD sharing)
      : h(CreateFileW(name, access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                      nullptr)) {}
  other_program(const other_program&) = delete;
  other_program& operator=(const other_program&) = delete;
  ~other_program() { release(); }
  bool holds() const { return h != INVALID_HANDLE_VALUE; }
  void release() {
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST_F(InDirectory, ReadsTheIndexAsRawBytes) {
  // Node words 0x0A0D and 26 are CR LF and Ctrl-Z as bytes: text mode would
  // collapse the one and end the file at the other.
  const std::string bytes = le_words({0xFFFF, 1, 0x0A0D, 0x001A, 0x0D0D, 7}) + "\n";
  write_file("NODELIST.NLX", bytes);
  dos_binary_file file;
  ASSERT_TRUE(open_dos_binary("NODELIST.NLX", &file));
  std::string read;
  char block[5];  // odd-sized pieces, so reads end inside words
  for (std::size_t got; (got = read_dos_binary(&file, block, sizeof block)) > 0;)
    read.append(block, got);
  EXPECT_EQ(read, bytes);
  ASSERT_TRUE(rewind_dos_binary(&file));
  EXPECT_EQ(read_dos_binary(&file, block, 2), 2U);
  EXPECT_EQ(std::string(block, 2), bytes.substr(0, 2));
}

// The index is opened sharing read, write and delete: mknlx may write,
// rename and replace it while nodechk reads, and a reader that holds it
// without sharing keeps nodechk out.
TEST_F(InDirectory, TheIndexIsSharedWithWritersAndRenamers) {
  write_file("NODELIST.NLX", le_words({0xFFFF, 1}));
  {
    other_program writer(L"NODELIST.NLX", GENERIC_READ | GENERIC_WRITE, SHARE_ALL);
    ASSERT_TRUE(writer.holds());
    dos_binary_file file;
    EXPECT_TRUE(open_dos_binary("NODELIST.NLX", &file));
  }
  dos_binary_file file;
  ASSERT_TRUE(open_dos_binary("NODELIST.NLX", &file));
  other_program writer(L"NODELIST.NLX", GENERIC_WRITE, SHARE_ALL);
  EXPECT_TRUE(writer.holds());
  writer.release();
  write_file("NEW.NLX", le_words({0xFFFF, 2}));
  EXPECT_NE(MoveFileExW(L"NODELIST.NLX", L"OLD.NLX", MOVEFILE_REPLACE_EXISTING), 0)
      << GetLastError();
  EXPECT_NE(MoveFileExW(L"NEW.NLX", L"NODELIST.NLX", MOVEFILE_REPLACE_EXISTING), 0)
      << GetLastError();
  // The open index is the old file still.
  char bytes[4];
  ASSERT_EQ(read_dos_binary(&file, bytes, sizeof bytes), 4U);
  EXPECT_EQ(std::string(bytes, 4), le_words({0xFFFF, 1}));
  close_dos_binary(&file);

  other_program exclusive(L"NODELIST.NLX", GENERIC_READ, 0);
  ASSERT_TRUE(exclusive.holds());
  EXPECT_FALSE(open_dos_binary("NODELIST.NLX", &file));
}

// Execute files are opened with no sharing (DOS deny-read/write): one
// that another program has open is skipped as in use, without a fault to
// report, and while vesk reads one, nobody else opens it.
TEST_F(InDirectory, AnExecuteFileInUseIsSkippedAndOursIsNotShared) {
  write_file("JOB.X", "C rnews\n");
  dos_text_file file;
  for (DWORD sharing :
       {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_DELETE}}) {
    other_program holder(L"JOB.X", GENERIC_READ, sharing);
    ASSERT_TRUE(holder.holds());
    EXPECT_FALSE(open_dos_text("JOB.X", &file)) << sharing;
    EXPECT_EQ(file.failure, nullptr) << sharing;
  }
  ASSERT_TRUE(open_dos_text("JOB.X", &file));
  {
    other_program reader(L"JOB.X", GENERIC_READ, SHARE_ALL);
    EXPECT_FALSE(reader.holds());
    const DWORD sharing_violation = ERROR_SHARING_VIOLATION;  // NOLINT(cert-dcl16-c): Windows' own
    EXPECT_EQ(GetLastError(), sharing_violation);
  }
  close_dos_text(&file);
  other_program reader(L"JOB.X", GENERIC_READ, SHARE_ALL);
  EXPECT_TRUE(reader.holds());
}

TEST_F(InDirectory, OpensRegularFilesOnlyAndAnyCase) {
  ASSERT_NE(CreateDirectoryW(L"DIR.X", nullptr), 0);
  dos_text_file text;
  EXPECT_FALSE(open_dos_text("DIR.X", &text));
  EXPECT_EQ(text.failure, nullptr);
  dos_binary_file file;
  EXPECT_FALSE(open_dos_binary("DIR.X", &file));
  // Device names stand for the device in every directory, with any
  // extension too.
  for (const char* device : {"NUL", "NUL.X", "CON", "COM1.XQT"}) {
    EXPECT_FALSE(open_dos_text(device, &text)) << device;
    EXPECT_FALSE(open_dos_binary(device, &file)) << device;
  }
  EXPECT_FALSE(open_dos_binary("ABSENT.NLX", &file));
  write_file("nodelist.nlx", "ab");
  EXPECT_TRUE(open_dos_binary("NODELIST.NLX", &file));
  // A read-only file is read like any other.
  write_file("RO.X", "C rnews\n");
  ASSERT_NE(SetFileAttributesW(L"RO.X", FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_TRUE(open_dos_text("RO.X", &text));
  char line[16];
  EXPECT_EQ(read_dos_line(&text, line, sizeof line), 8U);
  close_dos_text(&text);
  SetFileAttributesW(L"RO.X", FILE_ATTRIBUTE_NORMAL);  // so that the directory can go
}

}  // namespace
