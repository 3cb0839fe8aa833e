#!/bin/sh
# Builds the Windows zip of a windows build tree into a scratch directory
# and checks what it holds: one folder with the four programs, README.md
# and LICENSE, and nothing else.  cpack installs from the build tree and
# builds nothing itself, so the programs must have been built before.
#
# usage: check-zip.sh BUILD_DIR [PROGRAM...]
#   PROGRAM  built files that must exist before packaging
#   CPACK    environment: the cpack to run (default: cpack on the PATH)
#   CMAKE    environment: the cmake that lists the zip (default: cmake)
set -eu

fail() {
  echo "check-zip.sh: $*" >&2
  exit 1
}

[ $# -ge 1 ] || { echo "usage: check-zip.sh BUILD_DIR [PROGRAM...]" >&2; exit 2; }
build=$(cd "$1" && pwd) || fail "no build directory $1"
shift
[ -f "$build/CPackConfig.cmake" ] || fail "$build/CPackConfig.cmake is missing: configure the build first"
for program in "$@"; do
  [ -f "$program" ] || fail "$program is not built: build the project before running this check"
done
cpack=${CPACK:-cpack}
cmake=${CMAKE:-cmake}

scratch="$build/check-zip"
rm -rf "$scratch"
mkdir -p "$scratch"
if ! (cd "$build" && "$cpack" -G ZIP -B "$scratch") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack -G ZIP failed (log above, kept in $scratch/cpack.log)"
fi
set -- "$scratch"/*.zip
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one .zip in $scratch, found: $*"
zip=$1
name=${zip##*/}
folder=${name%.zip}
case $name in
  gateway-tools-*-windows-x64.zip) ;;
  *) fail "$name is not named gateway-tools-VERSION-windows-x64.zip" ;;
esac

listing=$(cd "$scratch" && "$cmake" -E tar tf "$name" | grep -v '/$' | sort) ||
  fail "cannot list $name"
expected=$(for file in LICENSE README.md mknlx.exe nodechk.exe nodeinfo.exe vesk.exe; do
  printf '%s/%s\n' "$folder" "$file"
done | sort)
if [ "$listing" != "$expected" ]; then
  printf 'expected:\n%s\nfound:\n%s\n' "$expected" "$listing" >&2
  fail "$name does not hold what it should"
fi
echo "check-zip.sh: $name holds the four programs, README.md and LICENSE"
