#!/bin/sh
# Builds the package as a release is built, a plain Release configure and
# `cpack -G DEB`, and runs lintian over it with every tag shown (pedantic
# and informational ones, the hardening tags among them).  Any tag that
# lintian reports fails the check; the overrides for the tools' fixed
# texts (package/lintian-overrides) are in the package itself.
#
# usage: check-lintian.sh [BUILD_DIR]   (default build/release)
set -eu

cd "$(dirname "$0")/.."
build=${1:-build/release}

for tool in cmake cpack lintian; do
  command -v "$tool" >/dev/null 2>&1 || { echo "check-lintian.sh: $tool not found" >&2; exit 1; }
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGWT_TESTS=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/gateway-tools_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
set -- "$build"/gateway-tools_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "check-lintian.sh: no package in $build" >&2; exit 1; }

# lintian warns on standard error when run as root; only tags count.
tags=$(lintian --pedantic -I --fail-on error,warning,info,pedantic "$1" 2>/dev/null) || status=$?
if [ -n "$tags" ] || [ "${status:-0}" -ne 0 ]; then
  printf '%s\n' "$tags" >&2
  echo "check-lintian.sh: lintian reports tags for ${1##*/} (status ${status:-0})" >&2
  exit 1
fi
echo "check-lintian.sh: ${1##*/} is lintian-clean (--pedantic -I)"
