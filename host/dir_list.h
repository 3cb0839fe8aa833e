// The names in a directory, for a program that looks for files by a
// pattern of its own (the editions of a nodelist, say).
#ifndef HOST_DIR_LIST_H
#define HOST_DIR_LIST_H

#include <string>
#include <vector>

// Appends the name of every entry of dir ("" is the current directory),
// except "." and "..", in the order the host gives them.  False, with
// *error set ("cannot read directory DIR: reason"), when it cannot be read.
bool list_directory(const std::string& dir, std::vector<std::string>* names, std::string* error);

#endif
