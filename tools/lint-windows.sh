#!/bin/sh
# clang-tidy's focused checks (.clang-tidy) over the Windows sources
# (NAME-win32.cc, win32_*.cc), which the default build's compile database
# leaves out, with the windows build's compile database and clang aimed at
# mingw-w64's headers.  make windows runs it after the build.
set -eu
build=${1:-build/windows}
[ -f "$build/compile_commands.json" ] || { echo "lint-windows.sh: configure $build first" >&2; exit 1; }
# The C++ library headers of the cross compiler, as it searches them.
includes=$(x86_64-w64-mingw32-g++-posix -xc++ -E -v /dev/null 2>&1 >/dev/null |
  sed -n '/^#include <...> search starts here:/,/^End of search list./p' | grep '^ ' | grep 'c++')
args="--extra-arg=--target=x86_64-w64-mingw32"
for dir in $includes; do
  args="$args --extra-arg=-isystem$dir"
done
sources=$(git ls-files '*-win32.cc' '*-win32_test.cc' 'host/win32_*.cc')
echo "clang-tidy (windows): checking $(echo "$sources" | wc -l) files"
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck disable=SC2086
echo "$sources" | xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet $args 2>&1 |
  grep -v -E '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' |
  tee "$build/clang-tidy.log"
if grep -q -E 'warning:|error:' "$build/clang-tidy.log"; then
  echo "clang-tidy found problems in the Windows sources" >&2
  exit 1
fi
echo "lint (windows): clean"
