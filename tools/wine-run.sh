#!/bin/sh
# Runs a Windows program under Wine: the test runner of the windows build
# (CMAKE_CROSSCOMPILING_EMULATOR), and usable by hand the same way.
#
# usage: wine-run.sh PROGRAM.exe [ARG...]
#   WINEPREFIX  the Wine prefix to use (default: gwt-wine-UID under $TMPDIR
#               or /tmp, made on first use; the user's ~/.wine is left alone)
#
# The first program that starts in a prefix also starts the wineserver and
# Wine's service processes (services.exe, winedevice.exe, explorer.exe),
# and they inherit its standard streams.  Started from CTest, they would
# hold CTest's pipes open for as long as they live, so a run would take
# minutes or hang.  So, once per server, a persistent wineserver and one
# program are started first with every stream on /dev/null.  The server
# stays until it has had no program to serve for GWT_WINE_LINGER seconds
# (default 60), so the test programs of one run share it.
set -eu
[ $# -ge 1 ] || { echo "usage: wine-run.sh PROGRAM.exe [ARG...]" >&2; exit 2; }
command -v wine >/dev/null 2>&1 || {
  echo "wine-run.sh: wine is not installed (Debian packages wine and wine64)" >&2
  exit 127
}
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/gwt-wine-$(id -u)}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: the tools need neither, and a new prefix would offer to
# download them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
(
  # One starter at a time: the others wait here until the server is up.
  flock 9
  # A second server for the same prefix exits at once with status 2.  The
  # server and the programs must not inherit the lock (9>&-), or it would be
  # held as long as they live.
  if wineserver -p"${GWT_WINE_LINGER:-60}" </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX/.gwt-wine-run.lock"
exec wine "$@"
