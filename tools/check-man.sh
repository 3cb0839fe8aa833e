#!/bin/sh
# Renders each man page named on the command line and fails when groff has
# anything to say about it.  A page is rendered three ways: by groff for
# its default typesetter, by groff for a UTF-8 terminal (where long lines
# that cannot be broken show up) and, when man-db is installed, through
# man -l, the way a reader gets it.
#
# usage: check-man.sh PAGE...
set -eu

if [ $# -eq 0 ]; then
  echo "usage: check-man.sh PAGE..." >&2
  exit 2
fi
if ! command -v groff >/dev/null 2>&1; then
  echo "check-man.sh: groff is not installed (Debian: apt-get install groff-base)" >&2
  exit 1
fi

failed=0

# Runs a renderer; any output on standard error, or a failing renderer,
# fails the page.
check() {
  page=$1
  what=$2
  shift 2
  if ! messages=$("$@" 2>&1 >/dev/null); then
    messages="${messages:+$messages
}($what failed)"
  fi
  if [ -n "$messages" ]; then
    printf '%s: %s:\n%s\n' "$page" "$what" "$messages" >&2
    failed=1
  fi
}

for page in "$@"; do
  if [ ! -r "$page" ] || [ ! -f "$page" ]; then
    echo "$page: no such man page" >&2
    failed=1
    continue
  fi
  check "$page" "groff -man -ww -z" groff -man -ww -z "$page"
  check "$page" "groff -man -ww -z -Tutf8" groff -man -ww -z -Tutf8 "$page"
  if command -v man >/dev/null 2>&1; then
    check "$page" "man --warnings -l" \
      env LC_ALL=C.UTF-8 MANWIDTH=80 \
      man --warnings=w -E UTF-8 -l "$page"
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "check-man.sh: man pages have warnings (see above)" >&2
  exit 1
fi
echo "check-man.sh: $# page(s) render without warnings"
