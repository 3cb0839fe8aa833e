#include "nodeinfo/node_record.h"

#include <array>

#include "host/text.h"
#include "nodeinfo/internet_flags.h"

namespace {

// Where each field stands in an entry's line.
enum field_index : std::size_t {
  SYSTEM_FIELD = 2,
  LOCATION_FIELD = 3,
  SYSOP_FIELD = 4,
  PHONE_FIELD = 5,
  SPEED_FIELD = 6,
  FIRST_FLAG_FIELD = 7,
};

std::string with_blanks(std::string_view field) {
  std::string shown(field);
  for (char& c : shown)
    if (c == '_')
      c = ' ';
  return shown;
}

}  // namespace

std::vector<std::string_view> entry_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = text.find(',');
    fields.push_back(trim_blanks(text.substr(0, comma)));
    if (comma == std::string_view::npos)
      return fields;
    text.remove_prefix(comma + 1);
  }
}

std::string_view entry_sysop_field(std::string_view text) {
  for (std::size_t i = 0; i < SYSOP_FIELD; ++i) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
      return {};
    text.remove_prefix(comma + 1);
  }
  return trim_blanks(text.substr(0, text.find(',')));
}

void read_record_fields(std::string_view text, node_record* record) {
  // The fields one by one, none kept beyond what the record holds.
  std::array<std::string_view, FIRST_FLAG_FIELD> fields;
  std::vector<std::string_view> flags;
  std::size_t i = 0;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view field = trim_blanks(text.substr(0, comma));
    if (i < FIRST_FLAG_FIELD)
      fields[i++] = field;
    else if (!field.empty())
      flags.push_back(field);
    if (comma == std::string_view::npos || flags.size() == MAX_KEPT_FLAGS)
      break;
    text.remove_prefix(comma + 1);
  }
  record->system = with_blanks(fields[SYSTEM_FIELD]);
  record->location = with_blanks(fields[LOCATION_FIELD]);
  record->sysop = with_blanks(fields[SYSOP_FIELD]);
  record->phone = std::string(fields[PHONE_FIELD]);
  const std::string_view speed = fields[SPEED_FIELD];
  record->has_speed = !speed.empty();
  record->speed_is_number = is_all_digits(speed);
  record->speed = std::string(speed);
  record->flags.assign(flags.begin(), flags.end());
  entry_reach reach;
  reach.system = fields[SYSTEM_FIELD];
  reach.phone = fields[PHONE_FIELD];
  reach.flags = &flags;
  record->internet = internet_addresses(&reach);
  record->email = email_addresses(flags);
  record->gateways = gateway_names(flags);
  record->incoming_ipv4 = takes_incoming_ipv4(flags);
}

std::string_view entry_status(nodelist_keyword keyword, bool is_point) {
  switch (keyword) {
    case nodelist_keyword::zone:
      return "Zone";
    case nodelist_keyword::region:
      return "Region";
    case nodelist_keyword::host:
      return "Host";
    case nodelist_keyword::hub:
      return "Hub";
    case nodelist_keyword::pvt:
      return "Pvt";
    case nodelist_keyword::hold:
      return "Hold";
    case nodelist_keyword::down:
      return "Down";
    case nodelist_keyword::node:
    case nodelist_keyword::boss:
    case nodelist_keyword::point:
      break;
  }
  return is_point ? "Point" : "Node";
}

std::string folded_name(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c == '_')
      c = ' ';
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}
