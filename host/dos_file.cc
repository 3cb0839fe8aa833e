#include "host/dos_file.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/ascii.h"
#include "host/native.h"
#include "host/text.h"

namespace {

// The names of the current directory that equal dos_name without regard
// to case, in directory order.
struct case_folded_search {
  std::string_view dos_name;
  std::vector<std::string> names;
};

void note_case_folded(std::string_view name, bool /*regular*/, void* context) {
  auto* search = static_cast<case_folded_search*>(context);
  if (equal_ignoring_case(name, search->dos_name))
    search->names.emplace_back(name);
}

// The first directory entry whose name equals dos_name without regard to
// case and that is a regular file, opened; NO_NATIVE_FILE when there is
// none.
native_file open_case_folded(const char* dos_name) {
  case_folded_search search{dos_name, {}};
  (void)native_list_directory(note_case_folded, &search);
  for (const std::string& name : search.names) {
    const native_open_result r = native_open_for_reading(name.c_str(), native_share::deny_none);
    if (r.outcome == native_outcome::opened)
      return r.file;
  }
  return NO_NATIVE_FILE;
}

// Fills the buffer; false at the end of the file or on a read error.
bool refill(dos_text_file* file) {
  if (file->at_eof) {
    file->ended = true;
    return false;
  }
  const std::ptrdiff_t got = native_read(file->handle, file->buf, sizeof file->buf);
  if (got <= 0) {
    file->ended = true;
    return false;
  }
  file->pos = 0;
  file->len = static_cast<std::size_t>(got);
  // A short read of a regular file is its end: no need to ask again.
  file->at_eof = file->len < sizeof file->buf;
  return true;
}

}  // namespace

dos_binary_file::~dos_binary_file() {
  close_dos_binary(this);
}

bool open_dos_binary(const char* dos_name, dos_binary_file* file) {
  close_dos_binary(file);
  const native_open_result r = native_open_for_reading(dos_name, native_share::deny_none);
  if (r.outcome == native_outcome::opened)
    file->handle = r.file;
  else if (r.outcome == native_outcome::absent)
    file->handle = open_case_folded(dos_name);
  return file->handle != NO_NATIVE_FILE;
}

std::size_t read_dos_binary(dos_binary_file* file, void* buffer, std::size_t size) {
  if (file->handle == NO_NATIVE_FILE)
    return 0;
  const std::ptrdiff_t got = native_read(file->handle, buffer, size);
  file->read_failed = got < 0;
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool rewind_dos_binary(dos_binary_file* file) {
  return file->handle != NO_NATIVE_FILE && native_rewind(file->handle);
}

void close_dos_binary(dos_binary_file* file) {
  if (file->handle != NO_NATIVE_FILE)
    native_close(file->handle);
  file->handle = NO_NATIVE_FILE;
  file->read_failed = false;
}

dos_text_file::~dos_text_file() {
  close_dos_text(this);
}

bool open_dos_text(const char* name, dos_text_file* file) {
  close_dos_text(file);
  const native_open_result r = native_open_for_reading(name, native_share::deny_read_write);
  if (r.outcome != native_outcome::opened) {
    // A file that has gone, or is no longer a regular file, since the
    // directory was read is no fault: that job is no longer waiting.
    if (r.outcome == native_outcome::failed)
      file->failure = std::strerror(r.error);
    return false;
  }
  file->handle = r.file;
  file->modified_known = r.modified_known;
  file->modified = r.modified;
  file->modified_ns = r.modified_ns;
  return true;
}

bool dos_text_modified(dos_text_file* file, std::int64_t* seconds, std::uint32_t* nanoseconds) {
  if (file->handle == NO_NATIVE_FILE)
    return false;
  if (!file->modified_known) {
    if (!native_modified_time(file->handle, &file->modified, &file->modified_ns))
      return false;
    file->modified_known = true;
  }
  *seconds = file->modified;
  if (nanoseconds != nullptr)
    *nanoseconds = file->modified_ns;
  return true;
}

std::size_t read_dos_line(dos_text_file* file, char* line, std::size_t size) {
  if (size == 0)
    return 0;
  std::size_t n = 0;
  // Runs of ordinary bytes are taken from the buffer at once; a carriage
  // return is dropped, a newline ends the line, a Ctrl-Z the file.
  while (n + 1 < size && !file->ended) {
    if (file->pos == file->len && !refill(file))
      break;
    const unsigned char* from = file->buf + file->pos;
    const std::size_t available = file->len - file->pos;
    const std::size_t room = size - 1 - n;
    const std::size_t take = available < room ? available : room;
    std::size_t run = 0;
    while (run < take && from[run] != '\n' && from[run] != '\r' && from[run] != CTRL_Z)
      ++run;
    std::memcpy(line + n, from, run);
    n += run;
    file->pos += run;
    if (run == take)
      continue;  // the buffer is used up, or the line is full
    const unsigned char c = from[run];
    ++file->pos;
    if (c == CTRL_Z) {
      file->ended = true;
      break;
    }
    if (c == '\n') {
      line[n++] = '\n';
      break;
    }
  }
  line[n] = '\0';
  return n;
}

void close_dos_text(dos_text_file* file) {
  if (file->handle != NO_NATIVE_FILE)
    native_close(file->handle);
  file->handle = NO_NATIVE_FILE;
  file->failure = nullptr;
  file->modified_known = false;
  file->modified = 0;
  file->modified_ns = 0;
  file->ended = false;
  file->at_eof = false;
  file->pos = 0;
  file->len = 0;
}
