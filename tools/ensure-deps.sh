#!/bin/sh
# Makes sure the Debian packages named on the command line are installed.
# As root it installs the missing ones with apt-get; otherwise it prints the
# one apt-get line to run and fails, so that make stops there.
set -eu
missing=""
for pkg in "$@"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
else
  echo "Missing packages. Run this, then try again:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
