#include "nodelist/refusal.h"

#include "host/text.h"

void add_to_cr_alone_pass(cr_alone_pass* pass, std::string_view text) {
  if (pass->line_feed)
    return;
  for (char c : text) {
    if (c == '\n') {
      pass->line_feed = true;
      return;
    }
    if (pass->cr_last && c != '\r')
      pass->cr_inside = true;
    pass->cr_last = c == '\r';
  }
}

bool cr_alone(const cr_alone_pass* pass) {
  return !pass->line_feed && pass->cr_inside;
}

bool lines_end_in_cr_alone(const std::vector<std::string_view>& pieces) {
  cr_alone_pass pass;
  for (std::string_view piece : pieces) {
    const std::string_view text = before_ctrl_z(piece);
    add_to_cr_alone_pass(&pass, text);
    if (pass.line_feed || text.size() < piece.size())
      break;
  }
  return cr_alone(&pass);
}

std::string cr_alone_message(std::string_view name, std::string_view program) {
  return std::string(name) + ": lines end in CR alone; " + std::string(program) +
         " reads lines that end in CR LF or LF (convert the file, with mac2unix of the Debian "
         "package dos2unix, say)";
}

std::string no_zone_line_message(std::string_view name, std::string_view program) {
  return std::string(name) +
         ": no Zone line read; not a nodelist (empty, comments only, binary data, an index, "
         "or packed in a way " +
         std::string(program) + " cannot read)";
}
