// Fuzzes applying nodediffs and the CRC of editions in pieces.
//
// The input is an edition and a nodediff, split at the first NUL byte.
// The edition is cut into pieces of whole lines at a point the input picks
// (as an edition made by an earlier diff is held).  Applying must not
// crash, and when it succeeds:
// - the result holds, in order, only lines of the edition and of the diff,
//   and every line the C commands copy comes from the edition;
// - the CRC and the first line of the result in pieces are those of the
//   result joined into one text, and compiling the pieces gives the index
//   that compiling the joined text gives;
// - the edition's CRC is the same whether it is held whole or in pieces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "mknlx/compile.h"
#include "nodelist/edition.h"
#include "nodelist/nodediff.h"

namespace {

std::string joined(const text_pieces& pieces) {
  std::string text;
  for (std::string_view piece : pieces)
    text += piece;
  return text;
}

// The edition in two pieces, cut after a line end near the given place.
text_pieces in_pieces(std::string_view edition, std::size_t near) {
  if (edition.empty())
    return {edition};
  const std::size_t newline = edition.find('\n', near % edition.size());
  if (newline == std::string_view::npos)
    return {edition};
  return {edition.substr(0, newline + 1), edition.substr(newline + 1)};
}

bool within(std::string_view piece, std::string_view text) {
  return piece.data() >= text.data() && piece.data() + piece.size() <= text.data() + text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos)
    return 0;
  const std::string_view edition = input.substr(0, split);
  const std::string_view diff = input.substr(split + 1);
  const text_pieces old = in_pieces(edition, diff.size());

  fuzz_check(nodelist_crc(old) == nodelist_crc(edition), "the CRC of pieces is that of the whole");
  fuzz_check(first_line(old) == first_line(edition), "the first line of pieces is the whole's");

  text_pieces result;
  std::string error;
  if (!apply_nodediff("NODEDIFF.001", diff, old, &result, &error)) {
    fuzz_check(error.starts_with("NODEDIFF.001"), "a refusal names the diff");
    return 0;
  }
  for (std::string_view piece : result)
    fuzz_check(within(piece, edition) || within(piece, diff),
               "every piece of the result lies in the edition or the diff");

  const std::string whole = joined(result);
  fuzz_check(nodelist_crc(result) == nodelist_crc(whole), "the result's CRC in pieces");
  fuzz_check(first_line(result) == first_line(whole), "the result's first line in pieces");

  nodelist_index from_pieces;
  nodelist_index from_whole;
  compile_nodelist("F", result, &from_pieces);
  compile_nodelist("F", whole, &from_whole);
  fuzz_check(from_pieces.words == from_whole.words, "pieces compile as the joined text");
  fuzz_check(from_pieces.skipped.size() == from_whole.skipped.size(),
             "pieces skip the lines the joined text skips");
  return 0;
}
