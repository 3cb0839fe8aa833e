// How nodeinfo shows what it found: one JSON object a line (--json), or a
// short block of text per entry for people.
#ifndef NODEINFO_RECORD_OUTPUT_H
#define NODEINFO_RECORD_OUTPUT_H

#include <cstdio>
#include <string>
#include <string_view>

#include "nodeinfo/node_record.h"

// The JSON object of an entry, on one line without its line end.  Text is
// UTF-8: a byte that is not part of well-formed UTF-8 becomes U+FFFD.
// ascii_only escapes every other character too (\u00e9), for a terminal.
std::string record_json(const node_record* record, bool ascii_only);

// {"address": ADDRESS, "domain": DOMAIN, "listed": false}, the domain
// asked or null.
std::string unlisted_json(std::string_view address, std::string_view domain, bool ascii_only);

// {"sysop": TEXT, "listed": false}: a sysop search that found nothing.
std::string no_sysop_json(std::string_view text, bool ascii_only);

// The block of text of an entry, each line ended by a line feed.  The
// entry's own bytes go through put_untrusted_text: on a terminal a control
// character is shown as '?'.
void put_record_text(std::FILE* stream, const node_record* record);

// "ADDRESS  not listed in LISTS".
void put_unlisted_text(std::FILE* stream, std::string_view address, std::string_view lists);

// The protocol host:port of an internet address, as the text shows it,
// and where the host came from when that is not the flags.
std::string internet_text(const internet_address* address);

// The address as the first line of a block shows it: "2:2448/1@fidonet",
// the domain left out when it is not known.
std::string address_with_domain(std::string_view address, std::string_view domain);

#endif
