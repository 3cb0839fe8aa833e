// nodechk - is a FidoNet node listed in the nodelist index?
//
// usage: nodechk [fidoaddress [fidoaddress ... ]]
//        nodechk --help | --version
//
// For each address (zone:net/node.point@domain or a shorter form, "*" for
// any value) it writes "Checking: zone:net/node.*  " and then "In index."
// or " does not exist." on the console, after looking zone:net/node up in
// NODELIST.NLX of the current directory.  A missing zone reads as zone 1.
//
// "nodechk --help" and "nodechk --version", each alone, write the usage text
// and the version to standard output; every other argument is an address.
//
// Exit status: 0 when every address is listed (or after the usage text),
// 2 when at least one is not, 1 when the index cannot be opened or when
// the text could not be written to standard output.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/console.h"
#include "host/std_output.h"
#include "nodechk/lookup.h"
#include "version.h"

namespace {

constexpr int EXIT_ALL_LISTED = 0;
constexpr int EXIT_SOME_UNLISTED = 2;
constexpr int EXIT_NOT_WRITTEN = 1;

// The usage text: the program's path, then the line end of the stream it
// goes to.
constexpr char USAGE_LINE[] = "Usage: %s [fidoaddress [fidoaddress ... ]]%s";
constexpr char USAGE_WHERE_LINE[] = " where fidoaddress is in the form zone:net/node%s";
constexpr char CONSOLE_LINE_END[] = "\r\n";

void write_usage(const char* program_path) {
  console_printf(USAGE_LINE, program_path, CONSOLE_LINE_END);
  console_printf(USAGE_WHERE_LINE, CONSOLE_LINE_END);
}

// --help and --version write to standard output, as every command-line
// tool's do, for scripts and package tools; the usage text without
// arguments and the verdicts stay on the console.
int write_option_text(std::string_view option, const char* program_path) {
  if (option == "--help") {
    std::printf(USAGE_LINE, program_path, "\n");
    std::printf(USAGE_WHERE_LINE, "\n");
  } else {
    std::printf("%s %.*s\n", NODECHK_NAME, static_cast<int>(GWT_VERSION.size()),
                GWT_VERSION.data());
  }
  return flush_standard_output(NODECHK_NAME) ? EXIT_ALL_LISTED : EXIT_NOT_WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
  set_nodechk_arguments(argc, argv);
  const char* program_path = argc > 0 ? argv[0] : NODECHK_NAME;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0))
    return write_option_text(argv[1], program_path);
  int status = EXIT_ALL_LISTED;
  if (argc > 1) {
    check_addresses();
    status = some_address_unlisted ? EXIT_SOME_UNLISTED : EXIT_ALL_LISTED;
  } else {
    write_usage(program_path);
  }
  return console_text_written() ? status : EXIT_NOT_WRITTEN;
}
