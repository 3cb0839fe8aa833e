#!/bin/sh
# Checks the formatting of every C++ source and runs clang-tidy's focused
# checks (.clang-tidy) over the sources of the default build.
set -eu
build=${1:-build/default}
files=$(git ls-files '*.cc' '*.h')
echo "clang-format: checking $(echo "$files" | wc -l) files"
clang-format --dry-run --Werror $files
# The Windows files (NAME-win32.cc, win32_*.cc) are not in the default
# build's compile database: tools/lint-windows.sh checks them (make windows).
sources=$(git ls-files 'host/*.cc' 'monitor/*.cc' 'nodechk/*.cc' 'vesk/*.cc' 'mknlx/*.cc' 'nlx/*.cc' 'nodelist/*.cc' 'nodeinfo/*.cc' 'tests/*.cc' |
  grep -v -E '(-win32|/win32_[a-z_]+)(_test)?\.cc$')
echo "clang-tidy: checking $(echo "$sources" | wc -l) files"
jobs=$(nproc 2>/dev/null || echo 2)
echo "$sources" | xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet 2>&1 |
  grep -v -E '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' |
  tee "$build/clang-tidy.log"
if grep -q -E 'warning:|error:' "$build/clang-tidy.log"; then
  echo "clang-tidy found problems" >&2
  exit 1
fi
echo "lint: clean"
