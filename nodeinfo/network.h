// The networks (FTN domains) of the lists nodeinfo reads: named on the
// command line with the list (-l fidonet=NODELIST), or by the list's
// first line (";A FidoNet Nodelist for ..."), and the domains of the
// addresses asked (2:5020/1@fidonet).
#ifndef NODEINFO_NETWORK_H
#define NODEINFO_NETWORK_H

#include <string>
#include <string_view>

// The longest domain a network's name may be.
constexpr std::size_t MAX_DOMAIN_SIZE = 32;

// True for a network's domain: 1 to 32 letters, digits, '-' and '_'.
bool is_domain_name(std::string_view text);

// A domain as nodeinfo compares and shows it: in lower case.
std::string domain_key(std::string_view text);

// The network that a list's first line names, in lower case: NAME of
// ";A NAME Nodelist ..." or ";A NAME Pointlist ...", NAME one word that
// is a domain; "" when the line names none.
std::string network_of_first_line(std::string_view line);

// How an argument of -l names its list.
enum class list_naming {
  plain,        // a file or base name alone
  with_domain,  // DOMAIN=LIST
  bad_domain,   // text=LIST, the text no domain
};

// Reads an argument of -l: "DOMAIN=LIST" when it holds '=' before any
// path separator, else a list alone (a file whose name holds '=' is named
// with a path, "./a=b").  *domain (in lower case) and *list are set.
list_naming read_list_argument(std::string_view arg, std::string* domain, std::string_view* list);

// True when two networks ("" for one not known, or none asked) may be one:
// their domains are the same, or either is not known.  A list answers an
// address of its own network, and any address when its network is not
// known; an address without a domain is answered by any list.
bool same_network(std::string_view a, std::string_view b);

#endif
