#include "mknlx/nodediff.h"

#include <cstddef>

#include "mknlx/edition.h"

namespace {

constexpr char CTRL_Z = '\x1A';

// Lines of a text, each with its line end, up to a Ctrl-Z or the end.
struct line_reader {
  std::string_view rest;
  unsigned long number = 0;  // of the last line taken
};

line_reader lines_of(std::string_view text) {
  return line_reader{text.substr(0, text.find(CTRL_Z))};
}

bool take_line(line_reader* r, std::string_view* line) {
  if (r->rest.empty())
    return false;
  const std::size_t newline = r->rest.find('\n');
  const std::size_t length = newline == std::string_view::npos ? r->rest.size() : newline + 1;
  *line = r->rest.substr(0, length);
  r->rest.remove_prefix(length);
  ++r->number;
  return true;
}

// Takes count lines, in one piece: the lines of a C or A command.
bool take_lines(line_reader* r, unsigned long count, std::string_view* lines) {
  const std::string_view start = r->rest;
  for (unsigned long i = 0; i < count; ++i) {
    std::string_view line;
    if (!take_line(r, &line))
      return false;
  }
  *lines = start.substr(0, start.size() - r->rest.size());
  return true;
}

std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

// "A12", "C3", "D1": the letter in either case, a decimal count.
bool read_command(std::string_view line, char* letter, unsigned long* count) {
  line = without_line_end(line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  if (line.size() < 2 || line.size() > 10)
    return false;
  *letter = static_cast<char>(line[0] & ~0x20);
  if (*letter != 'A' && *letter != 'C' && *letter != 'D')
    return false;
  unsigned long n = 0;
  for (char c : line.substr(1)) {
    if (c < '0' || c > '9')
      return false;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  *count = n;
  return true;
}

std::string where(std::string_view name, unsigned long line) {
  return std::string(name) + ":" + std::to_string(line) + ": ";
}

}  // namespace

bool nodediff_fits(std::string_view diff, std::string_view edition) {
  return first_line(diff.substr(0, diff.find(CTRL_Z))) ==
         first_line(edition.substr(0, edition.find(CTRL_Z)));
}

bool apply_nodediff(std::string_view diff_name, std::string_view diff, std::string_view edition,
                    std::string* result, std::string* error) {
  line_reader commands = lines_of(diff);
  line_reader old = lines_of(edition);
  std::string_view line;
  if (!take_line(&commands, &line)) {
    *error = std::string(diff_name) + ": empty, not a nodediff";
    return false;
  }
  result->clear();
  result->reserve(edition.size() + diff.size());
  while (take_line(&commands, &line)) {
    if (without_line_end(line).empty())
      continue;  // a blank line after the last command
    char letter = 0;
    unsigned long count = 0;
    if (!read_command(line, &letter, &count)) {
      *error = where(diff_name, commands.number) + "not a nodediff command (A, C or D and a count)";
      return false;
    }
    const unsigned long command_line = commands.number;
    std::string_view lines;
    if (letter == 'A') {
      if (!take_lines(&commands, count, &lines)) {
        *error = where(diff_name, command_line) + "A" + std::to_string(count) +
                 " adds more lines than the nodediff holds";
        return false;
      }
      result->append(lines);
    } else {
      if (!take_lines(&old, count, &lines)) {
        *error = where(diff_name, command_line) + letter + std::to_string(count) +
                 " goes past the end of the old edition";
        return false;
      }
      if (letter == 'C')
        result->append(lines);
    }
  }
  if (!old.rest.empty()) {
    *error = std::string(diff_name) + ": ends before the end of the old edition (line " +
             std::to_string(old.number + 1) + ")";
    return false;
  }
  *result += CTRL_Z;
  return true;
}
