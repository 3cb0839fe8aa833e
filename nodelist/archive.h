// Nodelists as the network distributes them: packed into an archive
// (NODELIST.Znn a zip, .Ann ARC, .Jnn ARJ, .Rnn RAR) or plain text.
// Archives are told by their contents, not by their names, and read
// through libarchive where the build has it.
#ifndef NODELIST_ARCHIVE_H
#define NODELIST_ARCHIVE_H

#include <cstddef>
#include <string>
#include <string_view>

// Largest list taken, packed or unpacked: real nodelists are a few
// megabytes, so this only stops an input without end (/dev/zero, an
// archive that would unpack without end).
constexpr std::size_t MAX_LIST_BYTES = std::size_t{256} << 20;

enum class unpack_result {
  text,        // not packed: the bytes are the list itself
  unpacked,    // an archive or a compressed file, now unpacked
  unreadable,  // a packing the tools do not read (ARC, ARJ); *error names it
  failed,      // an archive that could not be read; *error says why
};

// True when the first bytes of a file are those of a packed file (an
// archive or a compressed file, readable or not).
bool looks_packed(std::string_view head);

// Looks at the bytes of the file name: when they are an archive that holds
// one file, or a compressed file, replaces them by that file's bytes.
// *error is "NAME: what" on the last two results; a packing that is not
// read is refused in the name of program, the one that reads the list.
unpack_result unpack_list(std::string_view name, std::string_view program, std::string* bytes,
                          std::string* error);

// The build's reader of the packings that libarchive reads, for
// unpack_list: archive-libarchive.cc, or archive-none.cc in a build without
// libarchive (cmake -DGWT_ARCHIVES=OFF), which refuses them.  bytes start
// with such a packing.
unpack_result unpack_archive(std::string_view name, std::string_view program, std::string* bytes,
                             std::string* error);

// What this build unpacks, one line for mknlx --version: the archive
// formats, the compressions whose library is linked in, and the library
// with its versions ("archives: zip, ...; compressed files: gzip, ...
// (libarchive 3.6.2 zlib/1.2.13 ...)"), or that it unpacks nothing.
std::string archive_formats();

#endif
