#!/bin/sh
# Checks that a tool's usage reads the same in its three places: what
# "PROGRAM --help" prints, the usage lines of the comment at the top of
# its main file, and the SYNOPSIS of its man page.  The program is the
# source: the comment and the page follow it.
#
# usage: check-usage.sh PROGRAM MAIN_FILE MAN_PAGE
#
# Each place gives the forms of the command line, one a line, each
# starting with the program's name (a form may go on in lines indented
# deeper that begin with "["):
#   --help     the line that begins "usage:" (in any case; the program's
#              path there is taken as its name) and the lines after it
#              that begin with blanks and the name; options that --help
#              lists after a line "Options, before WORD:" stand, each in
#              brackets, before WORD in those forms (vesk's usage lines are
#              fixed, its options listed after them);
#   comment    the same lines of the first comment, "// usage: ..." and
#              "//        NAME ...";
#   SYNOPSIS   the page rendered by groff as plain text, one form a line.
# The forms must be the same, in the same order, blanks run together and
# letters in any case (the page sets the words to fill in in italics,
# --help in capitals).  Where the usage text is fixed and cannot show it
# (nodechk, vesk), the comment and the page add the form
# "NAME --help | --version".
set -eu

if [ $# -ne 3 ]; then
  echo "usage: check-usage.sh PROGRAM MAIN_FILE MAN_PAGE" >&2
  exit 2
fi
program=$1
main_file=$2
page=$3
name=$(basename "$page" .1)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gwt-usage.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Blanks run together, the first word the bare name in lower case, all in
# lower case.
normal() {
  sed -e 's/[[:space:]][[:space:]]*/ /g' -e 's/^ //' -e 's/ $//' |
    awk '{ n = split($1, p, "/"); $1 = p[n]; print tolower($0) }'
}

# The usage forms of a text on standard input: the "usage:" line and the
# lines of the name after it.
forms() {
  awk -v name="$name" '
    BEGIN { lname = tolower(name) }
    !started && tolower($0) ~ /^[[:space:]]*usage:/ {
      started = 1
      sub(/^[[:space:]]*[Uu][Ss][Aa][Gg][Ee]:[[:space:]]*/, "")
      form = $0
      next
    }
    started && !ended {
      if (tolower($0) ~ "^[[:space:]]+" lname "([[:space:]]|$)") { print form; form = $0; next }
      # A form too long for its line goes on in the next, indented, from
      # a "[" (a comment held to its column limit).
      if ($0 ~ /^[[:space:]]+\[/) { form = form " " $0; next }
      print form
      ended = 1
    }
    ended && !options && $0 ~ /^Options, before [^ ]*:$/ {
      options = 1
      before = $0
      sub(/^Options, before /, "", before)
      sub(/:$/, "", before)
      next
    }
    options && !options_ended {
      # "   --json   what it does": the option and, in capitals, its value.
      if ($1 !~ /^-/) { options_ended = 1; next }
      opt = "[" $1 (($2 ~ /^[A-Z]+$/) ? " " $2 : "") "]"
      optionals = optionals (optionals == "" ? "" : " ") opt
    }
    END {
      if (started && !ended) print form
      if (before != "") printf "OPTIONS\t%s\t%s\n", before, optionals
    }
  '
}

# --help, with both site variables set so that vesk gives no hints.
env MYSITE=oursite MYFEED=feedsite "$program" --help >"$scratch/help.txt"
forms <"$scratch/help.txt" >"$scratch/help.raw"
# Options listed after the usage lines go before their word.
if grep -q "^OPTIONS	" "$scratch/help.raw"; then
  before=$(sed -n 's/^OPTIONS	\([^	]*\)	.*/\1/p' "$scratch/help.raw")
  optionals=$(sed -n 's/^OPTIONS	[^	]*	\(.*\)/\1/p' "$scratch/help.raw")
  grep -v "^OPTIONS	" "$scratch/help.raw" |
    awk -v before="$before" -v optionals="$optionals" '{
      at = index($0, " [" before "]")
      if (at == 0) at = index($0, " " before " ")
      if (at > 0) $0 = substr($0, 1, at) optionals substr($0, at)
      print
    }' >"$scratch/help.forms"
else
  cp "$scratch/help.raw" "$scratch/help.forms"
fi
normal <"$scratch/help.forms" >"$scratch/help"

# The top comment: its lines without "//".
awk '/^\/\//{ sub(/^\/\/ ?/, ""); print; next } { exit }' "$main_file" | forms | normal \
  >"$scratch/comment"

# The SYNOPSIS, one form a line (a line long enough for any form).
GROFF_NO_SGR=1 groff -man -Tascii -rLL=400n -P-cbou "$page" |
  awk '/^[A-Z]/{ in_synopsis = ($0 == "SYNOPSIS"); next } in_synopsis && NF' | normal \
  >"$scratch/synopsis"

help_form="$name --help | --version"
failed=0
for place in comment synopsis; do
  if ! grep -qxF "$help_form" "$scratch/help"; then
    grep -vxF "$help_form" "$scratch/$place" >"$scratch/$place.cmp" || true
  else
    cp "$scratch/$place" "$scratch/$place.cmp"
  fi
  if ! cmp -s "$scratch/help" "$scratch/$place.cmp"; then
    echo "check-usage.sh: $name: the usage of $place differs from --help:" >&2
    diff -u "$scratch/help" "$scratch/$place.cmp" | sed -n '3,$p' >&2 || true
    failed=1
  fi
done
if ! cmp -s "$scratch/comment" "$scratch/synopsis"; then
  echo "check-usage.sh: $name: the comment and the SYNOPSIS differ:" >&2
  diff -u "$scratch/comment" "$scratch/synopsis" | sed -n '3,$p' >&2 || true
  failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "check-usage.sh: $name: --help, $(basename "$main_file") and $(basename "$page") agree"
