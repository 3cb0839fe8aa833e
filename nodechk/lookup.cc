#include "nodechk/lookup.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/console.h"
#include "host/dos_file.h"
#include "host/std_output.h"
#include "nodechk/fido_addr.h"

dos_binary_file nodelist_file;
int nodechk_argc = 0;
char** nodechk_argv = nullptr;
bool some_address_unlisted = false;

void set_nodechk_arguments(int argc, char** argv) {
  nodechk_argc = argc;
  nodechk_argv = argv;
  some_address_unlisted = false;
}

bool console_text_written() {
  const int error = console_output_error();
  if (error == 0)
    return true;
  report_output_failure(NODECHK_NAME, error);
  return false;
}

namespace {

constexpr int EXIT_NOT_OPENABLE = 1;

// One block of the index and the byte carried over from the block before
// (a block may end in the middle of a word), read as bytes and scanned as
// words: the buffer is aligned for them.
alignas(64) std::uint16_t index_words[NLX_BLOCK_SIZE / 2 + 1];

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
