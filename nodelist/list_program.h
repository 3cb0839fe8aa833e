// The program that reads the lists, as the messages of the shared list
// code (archives, line ends, lists with no Zone line) name it: "mknlx",
// unless another program that reads lists with this code (nodeinfo) sets
// its own name first thing in main.
#ifndef NODELIST_LIST_PROGRAM_H
#define NODELIST_LIST_PROGRAM_H

#include <string_view>

inline std::string_view list_program = "mknlx";

#endif
