// nodechk - is a FidoNet node listed in the nodelist index?
//
// usage: nodechk [fidoaddress [fidoaddress ... ]]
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
#include "nodechk/nodechk.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/console.h"
#include "host/dos_file.h"
#include "host/std_output.h"
#include "nodechk/fido_addr.h"
#include "version.h"

dos_binary_file nodelist_file;
int nodechk_argc = 0;
char** nodechk_argv = nullptr;

namespace {

constexpr int EXIT_NOT_OPENABLE = 1;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr char PROGRAM_NAME[] = "nodechk";

// One block of the index and the byte carried over from the block before
// (a block may end in the middle of a word), read as bytes and scanned as
// words: the buffer is aligned for them.
alignas(64) std::uint16_t index_words[NLX_BLOCK_SIZE / 2 + 1];

// Set when some address of the command line is not in the index.
bool some_address_unlisted = false;

// True when the console's text arrived; otherwise says so on standard
// error.
bool console_text_written() {
  const int error = console_output_error();
  if (error == 0)
    return true;
  report_output_failure(PROGRAM_NAME, error);
  return false;
}

[[noreturn]] void index_not_openable() {
  console_write("NODELIST.NLX not in current directory or not openable.\r\n");
  (void)console_text_written();  // the status is 1 either way
  std::exit(EXIT_NOT_OPENABLE);
}

// The index's little-endian words in host order, in place.
void to_host_order(std::uint16_t* words, std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < count; ++i)
      words[i] = static_cast<std::uint16_t>((words[i] >> 8) | (words[i] << 8));
  }
}

}  // namespace

int scan_nodelist_index(std::uint16_t zone, std::uint16_t net, std::uint16_t node) {
  if (!rewind_dos_binary(&nodelist_file))
    return 0;
  nlx_scan_state s;
  const nlx_query query{zone, net, node};
  auto* bytes = reinterpret_cast<unsigned char*>(index_words);
  std::size_t carried = 0;
  for (;;) {
    const std::size_t got = read_dos_binary(&nodelist_file, bytes + carried, NLX_BLOCK_SIZE);
    // An index that cannot be read to its end gives no verdict: the
    // address may stand in the part not read.
    if (got == 0 && nodelist_file.read_failed)
      index_not_openable();
    if (got == 0)
      return 0;  // the end of the file; an odd last byte is no word
    const std::size_t total = carried + got;
    const std::size_t count = total / 2;
    to_host_order(index_words, count);
    const nlx_verdict v = nlx_scan_words(&s, index_words, count, query);
    if (v != nlx_verdict::go_on)
      return v == nlx_verdict::listed ? 1 : 0;
    carried = total % 2;
    if (carried != 0)
      bytes[0] = bytes[total - 1];
  }
}

int nodelist_has_node(std::uint16_t zone, std::uint16_t net, std::uint16_t node) {
  // Binary: every byte is index data, CR LF and Ctrl-Z too.
  if (!open_dos_binary(NODELIST_NAME, &nodelist_file))
    index_not_openable();
  const int listed = scan_nodelist_index(zone, net, node);
  close_dos_binary(&nodelist_file);
  return listed;
}

void check_addresses() {
  fido_addr addr;
  for (int i = 1; i < nodechk_argc; ++i) {
    parse_fido_addr(nodechk_argv[i], &addr);
    if (addr.zone == 0)
      addr.zone = 1;
    console_printf("Checking: %u:%u/%u.*  ", unsigned{addr.zone}, unsigned{addr.net},
                   unsigned{addr.node});
    if (nodelist_has_node(addr.zone, addr.net, addr.node) != 0) {
      console_write("In index.\r\n");
    } else {
      console_write(" does not exist.\r\n");
      some_address_unlisted = true;
    }
  }
}

#ifndef NODECHK_NO_MAIN
namespace {

constexpr int EXIT_ALL_LISTED = 0;
constexpr int EXIT_SOME_UNLISTED = 2;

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
    std::printf("%s %.*s\n", PROGRAM_NAME, static_cast<int>(GWT_VERSION.size()),
                GWT_VERSION.data());
  }
  return flush_standard_output(PROGRAM_NAME) ? EXIT_ALL_LISTED : EXIT_NOT_WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
  nodechk_argc = argc;
  nodechk_argv = argv;
  const char* program_path = argc > 0 ? argv[0] : PROGRAM_NAME;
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
#endif
