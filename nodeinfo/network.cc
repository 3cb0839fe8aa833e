#include "nodeinfo/network.h"

#include "host/ascii.h"
#include "host/text.h"

namespace {

bool is_domain_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// The next word of *s (blanks around it dropped), taken from its front.
std::string_view take_word(std::string_view* s) {
  *s = trim_leading_blanks(*s);
  std::size_t end = 0;
  while (end < s->size() && !is_blank((*s)[end]))
    ++end;
  const std::string_view word = s->substr(0, end);
  s->remove_prefix(end);
  return word;
}

bool is_path_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

}  // namespace

bool is_domain_name(std::string_view text) {
  if (text.empty() || text.size() > MAX_DOMAIN_SIZE)
    return false;
  for (char c : text)
    if (!is_domain_char(c))
      return false;
  return true;
}

std::string domain_key(std::string_view text) {
  std::string key(text);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::string network_of_first_line(std::string_view line) {
  if (!line.starts_with(";A") || line.size() < 3 || !is_blank(line[2]))
    return {};
  line.remove_prefix(2);
  const std::string_view name = take_word(&line);
  const std::string_view kind = take_word(&line);
  if (!is_domain_name(name) ||
      !(equal_ignoring_case(kind, "Nodelist") || equal_ignoring_case(kind, "Pointlist")))
    return {};
  return domain_key(name);
}

list_naming read_list_argument(std::string_view arg, std::string* domain, std::string_view* list) {
  std::size_t equals = std::string_view::npos;
  for (std::size_t i = 0; i < arg.size() && !is_path_separator(arg[i]); ++i)
    if (arg[i] == '=') {
      equals = i;
      break;
    }
  domain->clear();
  if (equals == std::string_view::npos) {
    *list = arg;
    return list_naming::plain;
  }
  *list = arg.substr(equals + 1);
  const std::string_view name = arg.substr(0, equals);
  if (!is_domain_name(name))
    return list_naming::bad_domain;
  *domain = domain_key(name);
  return list_naming::with_domain;
}

bool same_network(std::string_view a, std::string_view b) {
  return a.empty() || b.empty() || a == b;
}
