#!/bin/sh
# Builds the Debian package of a build tree into a scratch directory and
# checks what it holds: the four programs, their man pages, the README,
# the copyright file, the changelog (whose latest entry must be the
# package's version), the sample gateway, lintian's overrides and the
# control file's package name.  cpack installs from the build tree and
# builds nothing itself, so the programs must have been built before.
#
# usage: check-package.sh BUILD_DIR [PROGRAM...]
#   PROGRAM  built files that must exist before packaging (the test passes
#            the four executables)
#   CPACK    environment: the cpack to run (default: cpack on the PATH)
set -eu

package=gateway-tools

fail() {
  echo "check-package.sh: $*" >&2
  exit 1
}

[ $# -ge 1 ] || { echo "usage: check-package.sh BUILD_DIR [PROGRAM...]" >&2; exit 2; }
build=$(cd "$1" && pwd) || fail "no build directory $1"
shift
[ -f "$build/CPackConfig.cmake" ] || fail "$build/CPackConfig.cmake is missing: configure the build first"
for program in "$@"; do
  [ -x "$program" ] || fail "$program is not built: build the project before running this check"
done

cpack=${CPACK:-cpack}
command -v "$cpack" >/dev/null 2>&1 || fail "cpack not found ($cpack)"
command -v dpkg-deb >/dev/null 2>&1 || fail "dpkg-deb not found (Debian package dpkg)"

scratch="$build/check-package"
rm -rf "$scratch"
mkdir -p "$scratch"

if ! (cd "$build" && "$cpack" -G DEB -B "$scratch") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack -G DEB failed (log above, kept in $scratch/cpack.log)"
fi

set -- "$scratch"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one .deb in $scratch, found: $*"
deb=$1
case ${deb##*/} in
  "${package}"_*_*.deb) ;;
  *) fail "${deb##*/} is not named ${package}_VERSION_ARCH.deb" ;;
esac

contents=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c cannot read $deb"
info=$(dpkg-deb -I "$deb") || fail "dpkg-deb -I cannot read $deb"

missing=""
# An entry of the listing, "./" and any mode, owner and date before it.
has_entry() {
  printf '%s\n' "$contents" | awk -v want="./$1" '$NF == want { found = 1 } END { exit !found }'
}
# A program: present, executable by all and owned by root.
for program in nodechk vesk mknlx nodeinfo; do
  path=usr/bin/$program
  if ! has_entry "$path"; then
    missing="$missing $path"
  elif ! printf '%s\n' "$contents" | grep -Eq "^-rwxr-xr-x root/root .* \./$path\$"; then
    missing="$missing $path(not -rwxr-xr-x root/root)"
  fi
done
# A man page, compressed or not.
for page in nodechk.1 vesk.1 mknlx.1 nodeinfo.1; do
  path=usr/share/man/man1/$page
  has_entry "$path.gz" || has_entry "$path" || missing="$missing $path[.gz]"
done
doc=usr/share/doc/$package
for path in "$doc/README.md" "$doc/copyright" "$doc/changelog.gz" \
    "$doc/examples/gateway/NODELIST.TXT" "$doc/examples/gateway/spool/0N0001.X" \
    "usr/share/lintian/overrides/$package"; do
  has_entry "$path" || missing="$missing $path"
done

# A file of the package, as its bytes.
member() {
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./$1"
}
if has_entry "$doc/copyright" &&
    ! member "$doc/copyright" | head -n 1 |
      grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'; then
  missing="$missing $doc/copyright(not machine-readable)"
fi
version=$(printf '%s\n' "$info" | sed -n 's/^ Version: //p')
if has_entry "$doc/changelog.gz"; then
  latest=$(member "$doc/changelog.gz" | gzip -dc | head -n 1)
  case $latest in
    "$package ($version) "*) ;;
    *) missing="$missing $doc/changelog.gz(latest entry \"$latest\" is not version $version)" ;;
  esac
fi

if ! printf '%s\n' "$info" | grep -qx " Package: $package"; then
  missing="$missing control:Package=$package"
fi

if [ -n "$missing" ]; then
  printf '%s\n' "$contents" >&2
  printf '%s\n' "$info" >&2
  fail "${deb##*/} lacks:$missing"
fi

echo "check-package.sh: ${deb##*/} holds:"
printf '%s\n' "$contents" | awk '$NF !~ /\/$/ { print "  " $NF }'
