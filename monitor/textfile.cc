#include "monitor/textfile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "host/atomic_file.h"
#include "host/file_identity.h"
#include "host/utf8.h"

std::string escaped_label_value(std::string_view value) {
  const std::string utf8 = utf8_with_replacements(value);
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void add_metric_header(std::string* text, std::string_view name, std::string_view help,
                       std::string_view type) {
  *text += "# HELP ";
  text->append(name);
  *text += ' ';
  for (const char c : utf8_with_replacements(help)) {
    if (c == '\\')
      *text += "\\\\";
    else if (c == '\n')
      *text += "\\n";
    else
      *text += c;
  }
  *text += "\n# TYPE ";
  text->append(name);
  *text += ' ';
  text->append(type);
  *text += '\n';
}

void add_metric_sample(std::string* text, std::string_view name,
                       std::span<const metric_label> labels, std::int64_t value) {
  text->append(name);
  if (!labels.empty()) {
    char separator = '{';
    for (const metric_label& label : labels) {
      *text += separator;
      separator = ',';
      text->append(label.name);
      *text += "=\"";
      *text += escaped_label_value(label.value);
      *text += '"';
    }
    *text += '}';
  }
  *text += ' ';
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;  // 24 places hold any 64-bit number and its sign
  text->append(digits, end);
  *text += '\n';
}

bool write_metrics_file(const char* path, std::string_view text, std::string* error) {
  // The figures are made again at the next run: the system's cache is
  // durable enough, and a run is not held up by a flush to the disk.
  return write_file_atomically(path, {text}, durability::in_cache, error);
}

bool read_replaceable_metrics(const char* path, bool (*own)(std::string_view text),
                              std::string_view program, std::string* text, std::string* error) {
  text->clear();
  switch (kind_of_path(path)) {
    case path_kind::absent:
      return true;
    case path_kind::other:
      *error = std::string("--metrics ") + path + " is not a regular file";
      return false;
    case path_kind::unknown:
      *error = std::string("cannot look at ") + path + ": " + std::strerror(errno);
      return false;
    case path_kind::regular:
      break;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    *error = std::string("cannot read ") + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[4096];
  std::size_t got = 0;
  while (text->size() <= MOST_METRICS_BYTES &&
         (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text->append(buffer, got);
  const bool read = std::ferror(file) == 0;
  const int read_errno = errno;
  std::fclose(file);
  if (!read) {
    *error = std::string("cannot read ") + path + ": " + std::strerror(read_errno);
    return false;
  }
  if (text->size() <= MOST_METRICS_BYTES && own(*text))
    return true;
  *error = std::string("--metrics ") + path + " holds something other than the metrics " +
           std::string(program) + " writes; it replaces only its own file or an empty one";
  return false;
}
