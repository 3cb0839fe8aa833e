#!/bin/sh
# Makes the text files of the Windows zip, each with CR LF line ends so
# that Notepad and the Command Prompt show them right: README.txt (this
# README.md), LICENSE.txt, examples/weekly.bat (package/windows), and
# man/NAME.txt for each man page named, rendered by groff as plain text.
#
# usage: windows-text.sh OUT_DIR SOURCE_DIR PAGE...
set -eu
[ $# -ge 2 ] || { echo "usage: windows-text.sh OUT_DIR SOURCE_DIR PAGE..." >&2; exit 2; }
out=$1
source=$2
shift 2
command -v groff >/dev/null 2>&1 ||
  { echo "windows-text.sh: groff is not installed (Debian: apt-get install groff-base)" >&2; exit 1; }

# Standard input to the file $1, every line ended by CR LF.
crlf() {
  sed -e 's/\r$//' -e 's/$/\r/' >"$1.tmp"
  mv "$1.tmp" "$1"
}

rm -rf "$out"
mkdir -p "$out/man" "$out/examples"
crlf "$out/README.txt" <"$source/README.md"
crlf "$out/LICENSE.txt" <"$source/LICENSE"
crlf "$out/examples/weekly.bat" <"$source/package/windows/weekly.bat"
for page in "$@"; do
  name=$(basename "$page" .1)
  # Plain ASCII text: no bold, underline or overstrike, no escape sequences.
  GROFF_NO_SGR=1 groff -t -man -Tascii -P-cbou "$page" | crlf "$out/man/$name.txt"
done
