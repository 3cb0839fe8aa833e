#include "monitor/plugin_output.h"

#include <charconv>
#include <cstdio>

#include "host/std_output.h"
#include "host/term_text.h"
#include "host/utf8.h"

namespace {

void add_number(std::string* out, std::int64_t number) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  (void)error;  // 24 places hold any 64-bit number and its sign
  out->append(digits, end);
}

void add_label(std::string* out, std::string_view label) {
  if (label.find_first_of(" '=") == std::string_view::npos) {
    out->append(label);
    return;
  }
  // Quoted, a quote inside doubled, as the form has it.
  *out += '\'';
  for (const char c : label) {
    if (c == '\'')
      *out += '\'';
    *out += c;
  }
  *out += '\'';
}

void add_figure(std::string* out, const perf_figure& figure) {
  add_label(out, figure.label);
  *out += '=';
  add_number(out, figure.value);
  out->append(figure.unit);
  const std::optional<std::int64_t> fields[] = {figure.warning, figure.critical, figure.minimum,
                                                figure.maximum};
  std::size_t given = std::size(fields);
  while (given > 0 && !fields[given - 1])
    --given;
  for (std::size_t i = 0; i < given; ++i) {
    *out += ';';
    if (fields[i])
      add_number(out, *fields[i]);
  }
}

// The text of the status line: one line, no '|', UTF-8 throughout.
std::string line_text(std::string_view text) {
  const std::string utf8 = utf8_with_replacements(text);
  std::string out;
  out.reserve(utf8.size());
  for (std::string_view rest = utf8; !rest.empty();) {
    const term_char c = first_term_char(rest);
    if (c.masked || rest.front() == '|')
      out += '?';
    else
      out.append(rest.substr(0, c.length));
    rest.remove_prefix(c.length);
  }
  return out;
}

}  // namespace

std::string_view plugin_state_name(plugin_state state) {
  switch (state) {
    case plugin_state::ok:
      return "OK";
    case plugin_state::warning:
      return "WARNING";
    case plugin_state::critical:
      return "CRITICAL";
    case plugin_state::unknown:
      break;
  }
  return "UNKNOWN";
}

std::string perf_data_text(std::span<const perf_figure> figures) {
  std::string out;
  for (const perf_figure& figure : figures) {
    if (!out.empty())
      out += ' ';
    add_figure(&out, figure);
  }
  return out;
}

std::string plugin_status_line(std::string_view service, plugin_state state, std::string_view text,
                               std::span<const perf_figure> figures) {
  std::string line(service);
  line += ' ';
  line.append(plugin_state_name(state));
  line += " - ";
  line += line_text(text);
  if (!figures.empty()) {
    line += " | ";
    line += perf_data_text(figures);
  }
  return line;
}

int put_plugin_status(std::string_view program, std::string_view line, plugin_state state) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  if (!flush_standard_output(program))
    return static_cast<int>(plugin_state::unknown);
  return static_cast<int>(state);
}
