// mknlx - keep the index that nodechk reads current from the nodelists
// that the network distributes.
//
// usage: mknlx [-o FILE] [--no-crc] [--force] [--diff BASE] [LIST...]
//        mknlx --list [FILE]
//
// A LIST is a nodelist text, an archive that holds one, or a base name
// such as NODELIST that names no file: then the newest edition beside it
// (BASE.nnn or BASE.Znn, judged by the publication date in its first line)
// is brought up to date with the nodediffs found beside it, the new
// edition is written as BASE.nnn, and that is compiled.  Every list's CRC
// is checked.  The index (NODELIST.NLX or FILE) is written to a temporary
// file, flushed and renamed over the old one, and only when nothing looks
// wrong: no list without a Zone line, no index with fewer than half the
// nodes of the one it replaces (unless --force), no -o that names an input
// or anything but a regular file.  --list prints the nodes that an index
// lists, one zone:net/node a line, as the lookup reads them.
//
// Exit status: 0 written, 2 written with lines left out, 1 nothing
// written.  --list: 0 listed, 2 listed but its zones decrease, 1 not read.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/ascii.h"
#include "host/atomic_file.h"
#include "host/dir_list.h"
#include "host/mapped_file.h"
#include "host/path.h"
#include "host/std_output.h"
#include "host/term_text.h"
#include "mknlx/archive.h"
#include "mknlx/edition.h"
#include "mknlx/nodediff.h"
#include "mknlx/nodelist.h"
#include "version.h"

namespace {

constexpr char USAGE[] =
    "usage: mknlx [-o FILE] [--no-crc] [--force] [--diff BASE] [LIST...]\n"
    "       mknlx --list [FILE]\n"
    "\n"
    "Compile FidoNet nodelists into the binary index that nodechk reads.\n"
    "A LIST is a nodelist, an archive that holds one (zip), or a base name\n"
    "such as NODELIST that names no file: then the newest edition beside it\n"
    "(BASE.nnn or BASE.Znn, by the date in its first line) is brought up to\n"
    "date with the nodediffs beside it (NODEDIFF.nnn, NODEDIFF.Znn), written\n"
    "as BASE.nnn and compiled.  With no LIST the base name is NODELIST.\n"
    "CRCs are checked; the old index is replaced atomically, and kept when\n"
    "anything is wrong.\n"
    "\n"
    "  -o FILE      write the index to FILE (default NODELIST.NLX)\n"
    "  --no-crc     compile a list whose CRC does not match\n"
    "  --force      write an index with fewer than half the nodes of the\n"
    "               one it replaces\n"
    "  --diff BASE  take the nodediffs from BASE.nnn and BASE.Znn\n"
    "               (default NODEDIFF beside the base name)\n"
    "  --list       print every node that the index FILE (default\n"
    "               NODELIST.NLX) lists, one zone:net/node a line\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "\n"
    "Exit status: 0 index written, 2 written with lines left out,\n"
    "1 nothing written; --list: 0 listed, 2 zones decrease, 1 not read.\n";

constexpr char DEFAULT_INDEX[] = "NODELIST.NLX";
constexpr char DEFAULT_BASE[] = "NODELIST";
constexpr char DIFF_STEM[] = "NODEDIFF";

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOTHING_WRITTEN = 1;
constexpr int EXIT_LINES_SKIPPED = 2;
constexpr int EXIT_ZONES_DECREASE = 2;

enum class command { compile, list, help, version, usage_error };

struct options {
  const char* output = nullptr;     // -o FILE
  const char* diff_base = nullptr;  // --diff BASE
  bool no_crc = false;
  bool force = false;
  std::vector<const char*> files;  // lists, or the index for --list
};

// --- messages ------------------------------------------------------------

// Every message repeats bytes of the input (names, fields), so control
// characters in all of them are shown as '?', on a terminal or into a
// pipe or a file (cron's mail) alike; the line end is the program's own.
void say_line(std::string_view text) {
  put_masked_text(stderr, text);
  std::fputc('\n', stderr);
}

void say(std::string_view text) {
  std::fputs("mknlx: ", stderr);
  say_line(text);
}

// A run that ends without writing the index.
int fail(std::string_view text) {
  say(std::string(text) + " (no index written)");
  return EXIT_NOTHING_WRITTEN;
}

void usage_error(const char* message) {
  if (message != nullptr)
    say(message);
  std::fputs(USAGE, stderr);
}

constexpr std::string_view PROGRAM_NAME = "mknlx";

// Writes text on standard output; says so and gives status 1 when it
// cannot be written (a full disk, a closed descriptor).
int put_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return flush_standard_output(PROGRAM_NAME) ? EXIT_WRITTEN : EXIT_NOTHING_WRITTEN;
}

// --- command line ----------------------------------------------------------

// Options may stand anywhere before "--"; "-" alone is a file name.
command parse_args(int argc, char** argv, options* opts) {
  bool list = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      opts->files.push_back(argv[i]);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      return command::help;
    } else if (arg == "--version") {
      return command::version;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--no-crc") {
      opts->no_crc = true;
    } else if (arg == "--force") {
      opts->force = true;
    } else if (arg == "-o" || arg == "--diff") {
      if (i + 1 == argc) {
        usage_error(arg == "-o" ? "option -o needs a file name"
                                : "option --diff needs a base name");
        return command::usage_error;
      }
      (arg == "-o" ? opts->output : opts->diff_base) = argv[++i];
    } else if (arg.starts_with("-o")) {
      opts->output = argv[i] + 2;
    } else {
      const std::string message = "unknown option " + std::string(arg);
      usage_error(message.c_str());
      return command::usage_error;
    }
  }
  if (list) {
    if (opts->output != nullptr || opts->diff_base != nullptr || opts->no_crc || opts->force) {
      usage_error("--list takes no other option");
      return command::usage_error;
    }
    if (opts->files.size() > 1) {
      usage_error("--list reads one index file");
      return command::usage_error;
    }
    return command::list;
  }
  return command::compile;
}

// --- files -------------------------------------------------------------------

// Closes a stdio stream when its scope ends.
struct file_closer {
  std::FILE* file;
  ~file_closer() {
    if (file != nullptr)
      std::fclose(file);
  }
};

enum class load_result { ok, unreadable, failed };

// A list file in memory: mapped, and unpacked when it is packed.
struct loaded_list {
  std::unique_ptr<mapped_file> file = std::make_unique<mapped_file>();
  bool packed = false;
  std::string unpacked;  // a packed file's contents

  std::string_view text() const { return packed ? std::string_view(unpacked) : file->bytes; }
};

// The one way mknlx reads a list, an edition or a diff: the whole file.
load_result load_list(const std::string& path, loaded_list* list, std::string* error) {
  list->file->limit = MAX_LIST_BYTES;
  if (!map_file(path.c_str(), list->file.get(), error))
    return load_result::failed;
  if (!looks_packed(list->file->bytes))
    return load_result::ok;
  list->packed = true;
  list->unpacked.assign(list->file->bytes);
  switch (unpack_list(path, &list->unpacked, error)) {
    case unpack_result::text:
    case unpack_result::unpacked:
      return load_result::ok;
    case unpack_result::unreadable:
      return load_result::unreadable;
    case unpack_result::failed:
      return load_result::failed;
  }
  return load_result::failed;
}

// One list as it is compiled.
struct list_source {
  std::string name;                 // in messages: the file the text is in
  text_pieces text;                 // in the files below
  std::deque<loaded_list> files;    // never moved, so text stays valid
  std::vector<std::string> inputs;  // every file it was made from
  std::string new_edition;          // the edition that nodediffs made, or ""
  std::string made_from;            // for the message about the new edition
  bool unchecked = false;           // a diff's result failed its CRC (--no-crc)
};

// Keeps a loaded file with the source; returns its text.
std::string_view keep(list_source* source, loaded_list* list) {
  source->files.push_back(std::move(*list));
  return source->files.back().text();
}

enum class crc_check { matches, fails, malformed };

// Checks the CRC that a list's first line carries, if it carries one.
crc_check check_crc(const text_pieces& text, std::uint16_t* stated, std::uint16_t* computed) {
  const edition_header header = read_edition_header(first_line(text));
  if (header.crc_malformed)
    return crc_check::malformed;
  if (!header.has_crc)
    return crc_check::matches;
  *stated = header.crc;
  *computed = nodelist_crc(text);
  return *stated == *computed ? crc_check::matches : crc_check::fails;
}

std::string crc_values(std::uint16_t stated, std::uint16_t computed) {
  return std::to_string(stated) + " in its first line, " + std::to_string(computed) + " computed";
}

constexpr char MALFORMED_CRC[] =
    ": the CRC after \"Day number nnn :\" in its first line is not a number from 0 to 65535";

// Checks the CRC of a list as it is read; false, with *error set, when it
// does not match or cannot be read.  advice ends the mismatch message.
bool list_crc_ok(const options* opts, const list_source* source, std::string_view advice,
                 std::string* error) {
  if (opts->no_crc)
    return true;
  std::uint16_t stated = 0;
  std::uint16_t computed = 0;
  switch (check_crc(source->text, &stated, &computed)) {
    case crc_check::matches:
      return true;
    case crc_check::fails:
      *error =
          source->name + ": CRC mismatch, " + crc_values(stated, computed) + std::string(advice);
      return false;
    case crc_check::malformed:
      *error = source->name + MALFORMED_CRC;
      return false;
  }
  return false;
}

// --- editions and nodediffs ----------------------------------------------------

// A base name split after its directory part: "dir/" (or "", or on
// Windows "C:\\FIDO\\" or "C:") and "NODELIST".
struct base_name {
  std::string dir;
  std::string stem;
};

base_name split_base(std::string_view base) {
  const std::size_t cut = path_directory_length(base);
  return base_name{std::string(base.substr(0, cut)), std::string(base.substr(cut))};
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "123" (a text edition) or "Z23" (a packed one, the letter the packer).
bool is_edition_extension(std::string_view ext) {
  return ext.size() == 3 && (is_digit(ext[0]) || is_letter(ext[0])) && is_digit(ext[1]) &&
         is_digit(ext[2]);
}

// True when name is STEM.ext with an edition extension, stem in any case.
bool is_edition_name(std::string_view name, std::string_view stem) {
  return name.size() == stem.size() + 4 && equal_ignoring_case(name.substr(0, stem.size()), stem) &&
         name[stem.size()] == '.' && is_edition_extension(name.substr(stem.size() + 1));
}

// One file found beside a base name.
struct edition_file {
  std::string path;
  std::string ext;  // "123", "Z23"
  edition_header header;
  loaded_list list;
  bool unreadable = false;  // packed in a way mknlx does not read
  std::string error;        // why it is unreadable
  bool used = false;        // a diff already applied
  long long modified = 0;   // its modification time, for comparing
};

// The files named BASE.nnn or BASE.Pnn beside the base name: regular files
// only, each loaded.  With newest_only, of the dated ones only the newest
// so far stays in memory: a gateway may keep many editions of megabytes
// each, and only the newest is compiled.
bool find_edition_files(const base_name& base, bool newest_only, std::vector<edition_file>* files,
                        std::string* error) {
  std::size_t newest = 0;  // with newest_only: the one in memory, if any
  bool have_newest = false;
  std::vector<std::string> names;
  if (!list_directory(base.dir, &names, error))
    return false;
  for (const std::string& name : names) {
    if (!is_edition_name(name, base.stem))
      continue;
    edition_file f;
    f.path = base.dir + name;
    f.ext = name.substr(name.size() - 3);
    if (kind_of_path(f.path.c_str()) != path_kind::regular)
      continue;
    if (!modification_time(f.path.c_str(), &f.modified))
      f.modified = 0;
    switch (load_list(f.path, &f.list, &f.error)) {
      case load_result::ok:
        break;
      case load_result::unreadable:
        f.unreadable = true;
        break;
      case load_result::failed:
        *error = f.error;
        return false;
    }
    if (!f.unreadable)
      f.header = read_edition_header(first_line(f.list.text()));
    if (newest_only && !f.unreadable) {
      if (f.header.dated &&
          (!have_newest || published_after(&f.header, &(*files)[newest].header))) {
        if (have_newest)
          (*files)[newest].list = loaded_list{};
        newest = files->size();
        have_newest = true;
      } else {
        f.list = loaded_list{};
      }
    }
    files->push_back(std::move(f));
  }
  return true;
}

// A packed file that mknlx cannot read stops the run, unless a readable
// file of the same day (the same last two digits) stands beside it that is
// at least as new: it has been unpacked already.  An older one is another
// day's file (April's NODEDIFF.102 beside this week's NODEDIFF.J02), and
// this week's would be passed over.  arj and unzip give the file they
// unpack the time stored in the archive, a few days before the archive
// reached the gateway, so "as new" allows UNPACKED_SLACK; two days of the
// same last two digits lie at least 65 days apart (day 360 and day 060).
constexpr long long UNPACKED_SLACK = 30LL * 24 * 60 * 60;

bool check_unreadable(const std::vector<edition_file>& files, std::string* error) {
  for (const edition_file& f : files) {
    if (!f.unreadable)
      continue;
    bool unpacked = false;
    for (const edition_file& other : files)
      unpacked = unpacked || (!other.unreadable && other.ext.substr(1) == f.ext.substr(1) &&
                              other.modified + UNPACKED_SLACK >= f.modified);
    if (!unpacked) {
      *error = f.error;
      return false;
    }
  }
  return true;
}

// The newest dated edition among files; nullptr when there is none.
// Files without a date are named in a note: they are not editions.
edition_file* newest_edition(std::vector<edition_file>* files) {
  edition_file* newest = nullptr;
  for (edition_file& f : *files) {
    if (f.unreadable)
      continue;
    if (!f.header.dated) {
      say(f.path + ": no publication date in its first line; not taken as an edition");
      continue;
    }
    if (newest == nullptr || published_after(&f.header, &newest->header))
      newest = &f;
  }
  return newest;
}

std::string day_extension(int day_number) {
  char ext[4] = {static_cast<char>('0' + day_number / 100 % 10),
                 static_cast<char>('0' + day_number / 10 % 10),
                 static_cast<char>('0' + day_number % 10), '\0'};
  return ext;
}

// --- the lists of one run ----------------------------------------------------

// Brings the edition in *source up to date with the diffs that fit it, one
// after another.  False when a diff that fits is refused.
bool apply_diffs(const options* opts, const base_name& base, const base_name& diff_base,
                 list_source* source, std::string* error) {
  std::vector<edition_file> diffs;
  if (!find_edition_files(diff_base, false, &diffs, error) || !check_unreadable(diffs, error))
    return false;
  // A --diff base without a single diff is likely mistyped; but it is no
  // fault in itself (the diffs of last week removed), so only a note.
  if (diffs.empty() && opts->diff_base != nullptr)
    say(std::string("--diff ") + opts->diff_base + ": no nodediff " + diff_base.dir +
        diff_base.stem + ".nnn or .Znn found; none applied");
  const std::string original = source->name;
  std::string applied;
  for (;;) {
    edition_file* next = nullptr;
    for (edition_file& d : diffs)
      if (!d.used && !d.unreadable && nodediff_fits(d.list.text(), source->text))
        next = &d;
    if (next == nullptr)
      break;
    next->used = true;
    const std::string_view diff = keep(source, &next->list);
    text_pieces result;
    if (!apply_nodediff(next->path, diff, source->text, &result, error))
      return false;
    std::uint16_t stated = 0;
    std::uint16_t computed = 0;
    const crc_check crc = check_crc(result, &stated, &computed);
    if (crc != crc_check::matches) {
      const std::string what =
          next->path + ": the edition it makes from " + source->name +
          (crc == crc_check::fails ? " fails its CRC (" + crc_values(stated, computed) + ")"
                                   : std::string(" has a malformed CRC in its first line"));
      if (!opts->no_crc) {
        *error = what + "; nothing of it is written";
        return false;
      }
      // Compiled, but never kept as an edition: the next run would take
      // it as the newest and stop at its CRC.
      say(what + "; compiled (--no-crc) but not written as an edition");
      source->unchecked = true;
    }
    const edition_header header = read_edition_header(first_line(result));
    if (!header.dated) {
      *error = next->path + ": the edition it makes has no publication date in its first line";
      return false;
    }
    source->inputs.push_back(next->path);
    source->text = std::move(result);
    source->new_edition = base.dir + base.stem + "." + day_extension(header.day_number);
    applied += (applied.empty() ? "" : ", ") + next->path;
    source->made_from = original;
    source->made_from += " and ";
    source->made_from += applied;
    source->name = source->new_edition;
  }
  return true;
}

// A LIST that names no file: its newest edition, brought up to date.
bool load_base(const options* opts, const char* list, list_source* source, std::string* error) {
  const base_name base = split_base(list);
  std::vector<edition_file> editions;
  if (!find_edition_files(base, true, &editions, error) || !check_unreadable(editions, error))
    return false;
  edition_file* newest = newest_edition(&editions);
  if (newest == nullptr) {
    *error = std::string(list) + ": no such file, and no edition " + base.stem + ".nnn or " +
             base.stem + ".Znn with a dated first line beside it";
    return false;
  }
  source->name = newest->path;
  source->inputs.push_back(newest->path);
  source->text = {keep(source, &newest->list)};
  // The newest edition may be one that an earlier run made and a crash cut
  // short (new editions are left to the cache); it is made again from the
  // edition before it and the nodediffs once it is gone.
  if (!list_crc_ok(opts, source,
                   "; remove it to rebuild it from the older edition and the nodediffs (or fetch "
                   "it again), or give --no-crc to compile it anyway",
                   error))
    return false;
  const base_name diff_base =
      opts->diff_base != nullptr ? split_base(opts->diff_base) : base_name{base.dir, DIFF_STEM};
  return apply_diffs(opts, base, diff_base, source, error);
}

// A LIST that names a file: a nodelist or an archive that holds one.
bool load_file(const options* opts, const char* list, list_source* source, std::string* error) {
  source->name = list;
  source->inputs.emplace_back(list);
  loaded_list loaded;
  if (load_list(list, &loaded, error) != load_result::ok)
    return false;
  source->text = {keep(source, &loaded)};
  return list_crc_ok(opts, source, "", error);
}

// The list that a file name is an edition of: "dir/NODELIST" for
// "dir/NODELIST.365" or "dir/nodelist.z02"; "" for other names.
std::string edition_list_of(std::string_view path) {
  const base_name b = split_base(path);
  if (b.stem.size() < 5 || b.stem[b.stem.size() - 4] != '.' ||
      !is_edition_extension(std::string_view(b.stem).substr(b.stem.size() - 3)))
    return "";
  std::string list = b.dir;
  for (char c : std::string_view(b.stem).substr(0, b.stem.size() - 4))
    list += ascii_upper(c);
  return list;
}

// True when two file names are editions of one list: the same list name
// (in any case) in the same directory, however each path reaches it
// ("NODELIST.360" and "./nodelist.002").
bool editions_of_one_list(std::string_view a, std::string_view b) {
  const std::string list_a = edition_list_of(a);
  const std::string list_b = edition_list_of(b);
  if (list_a.empty() || list_b.empty())
    return false;
  const base_name name_a = split_base(list_a);
  const base_name name_b = split_base(list_b);
  if (name_a.stem != name_b.stem)
    return false;
  if (name_a.dir == name_b.dir)
    return true;
  const std::string dir_a = name_a.dir.empty() ? "." : name_a.dir;
  const std::string dir_b = name_b.dir.empty() ? "." : name_b.dir;
  return same_file(dir_a.c_str(), dir_b.c_str());
}

// Files named on the command line that are editions of one list
// (NODELIST.365 and NODELIST.002, as NODELIST.* gives them): only the
// newest is compiled, since two editions of one list are never merged.
// Marks the others in *left_out.
bool drop_older_editions(const std::vector<const char*>& files, std::vector<bool>* left_out,
                         std::string* error) {
  left_out->assign(files.size(), false);
  std::vector<bool> seen(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (seen[i] || edition_list_of(files[i]).empty())
      continue;
    std::vector<std::size_t> group;
    for (std::size_t j = i; j < files.size(); ++j)
      if (!seen[j] && editions_of_one_list(files[i], files[j])) {
        group.push_back(j);
        seen[j] = true;
      }
    if (group.size() < 2)
      continue;
    std::size_t newest = files.size();
    edition_header newest_header;
    for (std::size_t j : group) {
      loaded_list loaded;
      if (load_list(files[j], &loaded, error) != load_result::ok)
        return false;
      const edition_header h = read_edition_header(first_line(loaded.text()));
      if (h.dated && (newest == files.size() || published_after(&h, &newest_header))) {
        newest = j;
        newest_header = h;
      }
    }
    if (newest == files.size()) {
      *error = std::string("cannot tell which of ") + files[group[0]] + " and " + files[group[1]] +
               " is the newer edition: their first lines give no publication date";
      return false;
    }
    for (std::size_t j : group) {
      if (j == newest)
        continue;
      (*left_out)[j] = true;
      if (same_file(files[j], files[newest]))
        say(std::string(files[j]) + ": named more than once; compiled once");
      else
        say(std::string(files[j]) + ": an older edition of the list in " + files[newest] +
            "; left out (two editions of one list are never merged)");
    }
  }
  return true;
}

// --- the index ---------------------------------------------------------------

// How many nodes index bytes list, as --list prints them (a zone or net
// marker lists its node 0): the one count of the half rule and the summary.
unsigned long listed_entries(index_reader* reader, std::string_view piece) {
  read_index_piece(reader, piece, nullptr);
  return reader->entries;
}

// How many nodes the index file at path lists, as --list prints them.
// False, with *error set, when it cannot be read.
bool listed_count(const char* path, unsigned long* count, std::string* error) {
  std::FILE* file = open_regular_file(path, error);
  if (file == nullptr) {
    *error += "; its nodes cannot be counted";
    return false;
  }
  file_closer closer{file};
  index_reader reader;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    listed_entries(&reader, std::string_view(buffer, got));
  if (std::ferror(file)) {
    *error = std::string("cannot read ") + path + " to count its nodes: " + std::strerror(errno);
    return false;
  }
  *count = reader.entries;
  return true;
}

// True when paths a and b name one file, or would once it is made: the
// same existing file, or the same name in the same directory.
bool names_one_file(const char* a, const std::string& b) {
  if (same_file(a, b.c_str()))
    return true;
  const base_name name_a = split_base(a);
  const base_name name_b = split_base(b);
  const std::string dir_a = name_a.dir.empty() ? "." : name_a.dir;
  const std::string dir_b = name_b.dir.empty() ? "." : name_b.dir;
  return name_a.stem == name_b.stem && same_file(dir_a.c_str(), dir_b.c_str());
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void print_summary(const char* path, const nodelist_index* index, unsigned long listed) {
  std::string summary = counted(listed, "node listed", "nodes listed") + " (" +
                        counted(index->zones, "zone", "zones") + ", " +
                        counted(index->nets, "net", "nets") + ", " +
                        counted(index->nodes, "node", "nodes") + "), " +
                        counted(index->skipped.size(), "line skipped", "lines skipped");
  if (index->dropped != 0)
    summary += ", " + counted(index->dropped, "entry", "entries") + " below refused lines left out";
  say(std::string("wrote ") + path + ": " + summary);
}

// Loads every list of the command line (or the base name NODELIST).
bool load_sources(const options* opts, std::deque<list_source>* sources, std::string* error) {
  std::vector<const char*> lists = opts->files;
  if (lists.empty())
    lists.push_back(DEFAULT_BASE);
  std::vector<bool> is_base;
  is_base.reserve(lists.size());
  for (const char* list : lists)
    is_base.push_back(kind_of_path(list) == path_kind::absent);
  if (opts->diff_base != nullptr &&
      std::find(is_base.begin(), is_base.end(), true) == is_base.end()) {
    *error = "--diff goes with a base name (a LIST that names no file)";
    return false;
  }
  if (opts->diff_base != nullptr && kind_of_path(opts->diff_base) != path_kind::absent) {
    *error = std::string("--diff ") + opts->diff_base +
             ": names a file or a directory; --diff takes a base name such as dir/NODEDIFF";
    return false;
  }
  std::vector<const char*> files;
  for (std::size_t i = 0; i < lists.size(); ++i)
    files.push_back(is_base[i] ? "" : lists[i]);
  std::vector<bool> left_out;
  if (!drop_older_editions(files, &left_out, error))
    return false;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (left_out[i])
      continue;
    list_source source;
    if (!(is_base[i] ? load_base(opts, lists[i], &source, error)
                     : load_file(opts, lists[i], &source, error)))
      return false;
    sources->push_back(std::move(source));
  }
  return true;
}

int compile_lists(const options* opts) {
  const char* output = opts->output != nullptr ? opts->output : DEFAULT_INDEX;
  const path_kind output_kind = kind_of_path(output);
  if (output_kind == path_kind::other)
    return fail(std::string(output) + " is not a regular file");
  if (output_kind == path_kind::unknown)
    return fail(std::string("cannot look at ") + output + ": " + std::strerror(errno));

  std::deque<list_source> sources;
  std::string error;
  if (!load_sources(opts, &sources, &error))
    return fail(error);

  nodelist_index index;
  for (const list_source& source : sources) {
    for (const std::string& input : source.inputs)
      if (same_file(output, input.c_str()))
        return fail(std::string(output) + " is one of the inputs (" + input + ")");
    if (!source.new_edition.empty() && names_one_file(output, source.new_edition))
      return fail(std::string(output) + " is the new edition that this run writes (" +
                  source.new_edition + ")");
    const unsigned long zones_before = index.zones;
    const std::size_t reported = index.skipped.size();
    compile_nodelist(source.name, source.text, &index);
    // A file that is no nodelist at all gets one message, not one a line.
    if (index.zones == zones_before)
      return fail(source.name +
                  ": no Zone line compiled; not a nodelist (empty, comments only, binary data, "
                  "an index, or packed in a way mknlx cannot read)");
    for (std::size_t i = reported; i < index.skipped.size(); ++i)
      say_line(index.skipped[i].message);
  }

  const std::string index_bytes = index_file_bytes(ordered_index_words(&index));
  index_reader new_reader;
  const unsigned long listed = listed_entries(&new_reader, index_bytes);
  if (output_kind == path_kind::regular && !opts->force) {
    unsigned long old_listed = 0;
    if (!listed_count(output, &old_listed, &error))
      return fail(error + "; --force writes the new index anyway");
    if (2 * static_cast<unsigned long long>(listed) < old_listed)
      return fail("the new index would list " + std::to_string(listed) +
                  " nodes, fewer than half of the " + std::to_string(old_listed) + " in " + output +
                  " (counted as --list prints them); --force writes it");
  }

  for (const list_source& source : sources) {
    if (source.new_edition.empty() || source.unchecked)
      continue;
    if (kind_of_path(source.new_edition.c_str()) == path_kind::other)
      return fail(source.new_edition + " is not a regular file");
    // The new edition can always be made again from the old one and the
    // diffs, which stay; an edition cut short by a crash fails its CRC.
    // So it is left to the cache: flushing megabytes to the disk would
    // cost more than all the rest of the run.
    text_pieces edition = source.text;
    edition.emplace_back("\x1A");  // the end-of-file byte of a distribution nodelist
    if (!write_file_atomically(source.new_edition.c_str(), edition, durability::in_cache, &error))
      return fail(error);
    say("wrote " + source.new_edition + " from " + source.made_from);
  }
  if (!write_file_atomically(output, {index_bytes}, durability::on_disk, &error))
    return fail(error);
  print_summary(output, &index, listed);
  return index.skipped.empty() && index.dropped == 0 ? EXIT_WRITTEN : EXIT_LINES_SKIPPED;
}

// --- --list ----------------------------------------------------------------------

// What the end of an index that the lookup stops short of reading means.
const char* index_end_note(index_end end) {
  switch (end) {
    case index_end::clean:
      return nullptr;
    case index_end::odd_byte:
      return "a stray byte at the end, not part of any entry";
    case index_end::zone_marker_without_number:
      return "ends with a zone marker without its number";
    case index_end::net_marker_without_number:
      return "ends with a net marker without its number";
  }
  return nullptr;
}

void append_number(std::string* out, unsigned value) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, end);
}

// Streams the index piece by piece: memory stays the same whatever its size.
int list_index(const options* opts) {
  const char* path = opts->files.empty() ? DEFAULT_INDEX : opts->files.front();
  std::string error;
  std::FILE* file = open_regular_file(path, &error);
  if (file == nullptr) {
    say(error);
    return EXIT_NOTHING_WRITTEN;
  }
  file_closer closer{file};
  index_reader reader;
  std::vector<listed_node> nodes;
  std::string out;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    nodes.clear();
    read_index_piece(&reader, std::string_view(buffer, got), &nodes);
    out.clear();
    for (const listed_node& n : nodes) {
      append_number(&out, n.zone);
      out += ':';
      append_number(&out, n.net);
      out += '/';
      append_number(&out, n.node);
      out += '\n';
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
      break;
  }
  const int read_errno = errno;
  if (std::ferror(file)) {
    say(std::string("cannot read ") + path + ": " + std::strerror(read_errno));
    return EXIT_NOTHING_WRITTEN;
  }
  if (!flush_standard_output(PROGRAM_NAME))
    return EXIT_NOTHING_WRITTEN;
  const char* note = index_end_note(index_reader_end(&reader));
  if (note != nullptr)
    say(std::string(path) + ": " + note);
  if (reader.zones_decrease) {
    say(std::string(path) + ": zone " + std::to_string(reader.zone_after) + " comes after zone " +
        std::to_string(reader.zone_before) +
        "; nodechk stops at the first zone above the one it looks for and misses what follows");
    return EXIT_ZONES_DECREASE;
  }
  return EXIT_WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
  options opts;
  switch (parse_args(argc, argv, &opts)) {
    case command::help:
      return put_stdout(USAGE);
    case command::version:
      std::printf("%.*s %.*s\n%s\n", static_cast<int>(PROGRAM_NAME.size()), PROGRAM_NAME.data(),
                  static_cast<int>(GWT_VERSION.size()), GWT_VERSION.data(),
                  archive_formats().c_str());
      return put_stdout("");
    case command::usage_error:
      return EXIT_NOTHING_WRITTEN;
    case command::list:
      return list_index(&opts);
    case command::compile:
      return compile_lists(&opts);
  }
  return EXIT_NOTHING_WRITTEN;
}
