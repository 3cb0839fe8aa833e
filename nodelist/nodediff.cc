#include "nodelist/nodediff.h"

#include <algorithm>
#include <cstddef>

#include "host/text.h"
#include "nodelist/edition.h"

namespace {

// Lines of a text in pieces, each with its line end, up to a Ctrl-Z or
// the end.  A line never spans two pieces.
struct line_reader {
  const text_pieces* pieces;
  std::size_t next = 0;      // the piece after rest
  std::string_view rest{};   // what is left of the current piece
  bool at_ctrl_z = false;    // rest ends where a Ctrl-Z stood
  bool mid_line = false;     // the last piece taken ended inside a line
  unsigned long number = 0;  // of the last line taken
};

// Moves on to the next piece with bytes in it; false at the end.
bool refill(line_reader* r) {
  while (r->rest.empty()) {
    if (r->at_ctrl_z || r->next == r->pieces->size())
      return false;
    r->rest = (*r->pieces)[r->next++];
    const std::size_t ctrl_z = r->rest.find(CTRL_Z);
    if (ctrl_z != std::string_view::npos) {
      r->rest = r->rest.substr(0, ctrl_z);
      r->at_ctrl_z = true;
    }
  }
  return true;
}

bool take_line(line_reader* r, std::string_view* line) {
  if (!refill(r))
    return false;
  const std::size_t newline = r->rest.find('\n');
  const std::size_t length = newline == std::string_view::npos ? r->rest.size() : newline + 1;
  *line = r->rest.substr(0, length);
  r->rest.remove_prefix(length);
  ++r->number;
  return true;
}

// Takes count lines, as few pieces as they span, onto *out.  A line that
// runs on into the next piece counts once; one without a line end at the
// end of the text counts too.
bool take_lines(line_reader* r, unsigned long count, text_pieces* out) {
  while (count > 0) {
    if (!refill(r)) {
      if (!r->mid_line)
        return false;
      r->mid_line = false;  // the last line had no line end
      --count;
      ++r->number;
      continue;
    }
    std::size_t length = 0;
    while (count > 0 && length < r->rest.size()) {
      const std::size_t newline = r->rest.find('\n', length);
      if (newline == std::string_view::npos) {
        length = r->rest.size();
        r->mid_line = true;
        break;
      }
      length = newline + 1;
      r->mid_line = false;
      --count;
      ++r->number;
    }
    if (out != nullptr)
      out->push_back(r->rest.substr(0, length));
    r->rest.remove_prefix(length);
  }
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
  line = trim_trailing_blanks(line);
  if (line.size() < 2 || line.size() > 10)
    return false;
  *letter = static_cast<char>(line[0] & ~0x20);
  if (*letter != 'A' && *letter != 'C' && *letter != 'D')
    return false;
  unsigned long n = 0;
  for (char c : line.substr(1)) {
    if (!is_digit(c))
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

bool nodediff_line_fits(std::string_view diff_first_line, const text_pieces& edition) {
  std::string edition_first = first_line(edition);
  edition_first.resize(std::min(edition_first.size(), edition_first.find(CTRL_Z)));
  return diff_first_line == edition_first;
}

bool nodediff_fits(std::string_view diff, const text_pieces& edition) {
  return nodediff_line_fits(first_line(before_ctrl_z(diff)), edition);
}

bool nodediff_result_first_line_from_start(std::string_view start, std::string* first) {
  first->clear();
  const text_pieces pieces = {start};
  line_reader commands{&pieces};
  std::string_view line;
  if (!take_line(&commands, &line))
    return commands.at_ctrl_z;
  while (take_line(&commands, &line)) {
    if (without_line_end(line).empty())
      continue;
    char letter = 0;
    unsigned long count = 0;
    if (!read_command(line, &letter, &count))
      return true;
    if (count == 0 || letter == 'D')
      continue;
    if (letter == 'C') {
      *first = first_line(before_ctrl_z(start));
      return true;
    }
    if (!take_line(&commands, &line))
      return commands.at_ctrl_z;
    *first = first_line(line);
    return true;
  }
  return commands.at_ctrl_z;
}

std::string nodediff_result_first_line(std::string_view diff) {
  std::string first;
  nodediff_result_first_line_from_start(diff, &first);
  return first;
}

bool apply_nodediff(std::string_view diff_name, std::string_view diff, const text_pieces& edition,
                    text_pieces* result, std::string* error) {
  const text_pieces diff_pieces = {diff};
  line_reader commands{&diff_pieces};
  line_reader old{&edition};
  std::string_view line;
  if (!take_line(&commands, &line)) {
    *error = std::string(diff_name) + ": empty, not a nodediff";
    return false;
  }
  result->clear();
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
    if (letter == 'A') {
      if (!take_lines(&commands, count, result)) {
        *error = where(diff_name, command_line) + "A" + std::to_string(count) +
                 " adds more lines than the nodediff holds";
        return false;
      }
    } else if (!take_lines(&old, count, letter == 'C' ? result : nullptr)) {
      *error = where(diff_name, command_line) + letter + std::to_string(count) +
               " goes past the end of the old edition";
      return false;
    }
  }
  if (refill(&old)) {
    *error = std::string(diff_name) + ": ends before the end of the old edition (line " +
             std::to_string(old.number + 1) + ")";
    return false;
  }
  return true;
}

bool has_bare_line_feed(const text_pieces& text) {
  char before = '\0';  // the byte before the piece, from the piece before
  for (std::string_view piece : text) {
    for (std::size_t at = piece.find('\n'); at != std::string_view::npos;
         at = piece.find('\n', at + 1))
      if ((at == 0 ? before : piece[at - 1]) != '\r')
        return true;
    if (!piece.empty())
      before = piece.back();
  }
  return false;
}

std::string with_cr_lf_line_ends(const text_pieces& text) {
  std::size_t size = 0;
  for (std::string_view piece : text)
    size += piece.size();
  std::string out;
  out.reserve(size + size / 16);
  char before = '\0';
  for (std::string_view piece : text) {
    for (char c : piece) {
      if (c == '\n' && before != '\r')
        out += '\r';
      out += c;
      before = c;
    }
  }
  return out;
}
