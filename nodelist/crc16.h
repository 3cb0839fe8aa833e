// The CRC-16 that nodelists carry in their first line: polynomial 0x1021,
// initial value 0, no reflection, no final XOR (the XMODEM form).  Taken
// through tables sliced by 16 for short texts and, where the CPU has
// carry-less multiplication, by folding 128, 256 or 512 bits at a time,
// chosen at run time; every way gives the same CRC.
#ifndef NODELIST_CRC16_H
#define NODELIST_CRC16_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// The CRC over any bytes, carried on from crc (0 to start).
std::uint16_t crc16_update(std::uint16_t crc, std::string_view bytes);

// The same over bytes up to the first Ctrl-Z, or all of them; *end is
// where that Ctrl-Z stands, npos when there is none.  Where the CPU folds
// 256 bits or more at once, the search for the Ctrl-Z is part of the
// folding.
std::uint16_t crc16_up_to_ctrl_z(std::uint16_t crc, std::string_view bytes, std::size_t* end);

// The widest way that long texts take on this CPU, as far as the system
// lets it be used: "vpclmulqdq-512", "vpclmulqdq-256", "pclmul" or
// "tables" (for the tests that run with the CPU's features masked).
std::string_view crc16_kernel();

#endif
