#!/bin/sh
# Builds the libraries through which mknlx.exe reads packed nodelists:
# libarchive, with the bzip2 and xz codecs, from Debian's own source
# packages, static, for x86_64-w64-mingw32 (the project's toolchain file),
# into DEPS_DIR; zlib is Debian's libz-mingw-w64-dev.  The versions are
# those the Linux build links: libarchive exactly the libarchive-dev
# installed here, bzip2 and xz the same upstream release as the installed
# libbz2-1.0 and liblzma5 (the newest Debian revision of it, as the
# archive may have dropped older ones).
#
# The build happens once: DEPS_DIR/stamp records what was built, and
# while the versions and this script are unchanged the libraries are
# reused without touching the network.  Otherwise the sources are fetched
# with `apt-get source` through a private apt configuration under
# DEPS_DIR (deb-src lines for Debian's archive; the machine's own sources
# lists and package lists are neither used nor changed).  When they cannot be fetched the
# script says so and fails, so the Windows build never goes on without
# archives.
#
# DEPS_DIR/libarchive.cmake, written last, defines the imported target
# gwt_libarchive with everything it needs to link.
#
# usage: windows-deps.sh DEPS_DIR
#   GWT_DEBIAN_MIRROR  environment: the archive (default http://deb.debian.org)
#   GWT_DEPS_JOBS      environment: parallel build jobs (default 8)
set -eu

fail() {
  echo "windows-deps.sh: $*" >&2
  exit 1
}

[ $# -eq 1 ] || { echo "usage: windows-deps.sh DEPS_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
self="$root/tools/windows-deps.sh"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
triple=x86_64-w64-mingw32
sysroot=/usr/$triple
zlib="$sysroot/lib/libz.a"
mirror=${GWT_DEBIAN_MIRROR:-http://deb.debian.org}
jobs=${GWT_DEPS_JOBS:-8}
mkdir -p "$1"
deps=$(cd "$1" && pwd)
case $deps in
  / | "$root" | "$root"/*/..*) fail "$deps is no place for the build: it is removed on each rebuild" ;;
esac

# The version of a source package as an installed binary package gives it.
installed_source_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null ||
    fail "package $1 is not installed (it gives the version to build)"
}
# 1.0.8-5+b1 -> 1.0.8: no epoch, no Debian revision.
upstream() {
  printf '%s\n' "$1" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//'
}

libarchive_version=$(installed_source_version libarchive-dev)
bzip2_upstream=$(upstream "$(installed_source_version libbz2-1.0)")
xz_upstream=$(upstream "$(installed_source_version liblzma5)")
[ -f "$zlib" ] || fail "$zlib is missing: install libz-mingw-w64-dev"

script_sum=$(cat "$self" "$toolchain" | sha256sum | cut -d' ' -f1)
wanted="libarchive $libarchive_version; bzip2 $bzip2_upstream; xz-utils $xz_upstream; build $script_sum"
if [ -f "$deps/stamp" ] && [ "$(head -n 1 "$deps/stamp")" = "$wanted" ] &&
   [ -f "$deps/libarchive.cmake" ]; then
  echo "windows-deps.sh: libarchive $libarchive_version for Windows is up to date in $deps"
  exit 0
fi

echo "windows-deps.sh: building libarchive $libarchive_version (bzip2 $bzip2_upstream," \
     "xz $xz_upstream, zlib) for Windows in $deps"
started=$(date +%s)
rm -rf "$deps"
mkdir -p "$deps/apt/etc/sources.list.d" "$deps/apt/lists/partial" \
         "$deps/apt/cache/archives/partial" "$deps/src" "$deps/build" "$deps/include" "$deps/lib"
log="$deps/build.log"
: >"$log"

# A private apt: Debian's source index only, kept under DEPS_DIR.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || fail "cannot tell the Debian release from /etc/os-release"
: >"$deps/apt/etc/sources.list"
cat >"$deps/apt/etc/sources.list.d/debian-src.sources" <<EOF
Types: deb-src
URIs: $mirror/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: $mirror/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_private() {
  "$@" -o Dir::Etc::SourceList="$deps/apt/etc/sources.list" \
       -o Dir::Etc::SourceParts="$deps/apt/etc/sources.list.d" \
       -o Dir::State::Lists="$deps/apt/lists" \
       -o Dir::Cache="$deps/apt/cache" \
       -o APT::Sandbox::User="$(id -un)"
}
no_source() {
  echo "windows-deps.sh: cannot fetch $1 from Debian's archive ($mirror): $2." >&2
  echo "windows-deps.sh: mknlx.exe reads packed nodelists only through the libarchive built" \
       "from these sources, so the Windows build stops here; with network access to $mirror," \
       "run make windows again (details in $log)" >&2
  exit 1
}
if ! apt_private apt-get -q update >>"$log" 2>&1 ||
   grep -q '^[EW]: Failed to fetch\|^E: ' "$log"; then
  no_source "the source index" "no network or no such archive"
fi

# The newest Debian revision of an upstream release in the source index.
newest_revision() {
  best=""
  for version in $(apt_private apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p'); do
    [ "$(upstream "$version")" = "$2" ] || continue
    if [ -z "$best" ] || dpkg --compare-versions "$version" gt "$best"; then
      best=$version
    fi
  done
  printf '%s\n' "$best"
}
bzip2_version=$(newest_revision bzip2 "$bzip2_upstream")
[ -n "$bzip2_version" ] || no_source "bzip2 $bzip2_upstream" "not in the archive's index"
xz_version=$(newest_revision xz-utils "$xz_upstream")
[ -n "$xz_version" ] || no_source "xz-utils $xz_upstream" "not in the archive's index"

fetch() {
  if ! (cd "$deps/src" && apt_private apt-get -q source --only-source "$1=$2") >>"$log" 2>&1; then
    no_source "$1 $2" "the download failed"
  fi
}
fetch libarchive "$libarchive_version"
fetch bzip2 "$bzip2_version"
fetch xz-utils "$xz_version"

built() {
  echo "windows-deps.sh: $1 built" >&2
}
build_failed() {
  tail -n 30 "$log" >&2
  fail "building $1 failed (the end of $log above)"
}

# bzip2: the library's seven files, as its Makefile builds libbz2.a.
cc="$triple-gcc-posix"
ar="$triple-ar"
bz_src=$(echo "$deps"/src/bzip2-*/)
(
  set -e
  cd "$deps/build"
  for file in blocksort huffman crctable randtable compress decompress bzlib; do
    "$cc" -O2 -Wall -D_FILE_OFFSET_BITS=64 -c "$bz_src/$file.c" -o "bz-$file.o"
  done
  "$ar" rcs "$deps/lib/libbz2.a" bz-*.o
  cp "$bz_src/bzlib.h" "$deps/include/"
) >>"$log" 2>&1 || build_failed "bzip2 $bzip2_version"
built "bzip2 $bzip2_version"

# Both CMake builds use the project's toolchain file, run no program under
# Wine, and find their inputs by the paths given here.
cross_cmake() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_CROSSCOMPILING_EMULATOR= \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "$@"
}

# xz: liblzma only, static.
xz_src=$(echo "$deps"/src/xz-utils-*/)
{
  cross_cmake -S "$xz_src" -B "$deps/build/xz" -DBUILD_SHARED_LIBS=OFF &&
    cmake --build "$deps/build/xz" --target liblzma -j "$jobs" &&
    cmake --install "$deps/build/xz" --component liblzma_Development
} >>"$log" 2>&1 || build_failed "xz-utils $xz_version"
built "xz-utils $xz_version (liblzma)"

# libarchive: the static library only.  Left out: every codec Debian has
# no mingw build of (zstd, lz4, lzo, libb2), crypto (encrypted zip
# entries), XML (xar), POSIX regular expressions (pattern matching in
# archive_match, unused here), iconv, ACLs and extended attributes, and the
# programs and tests.  CMake's run test of ZLIB_WINAPI cannot run when
# cross-compiling: Debian's zlib is built without it.
la_src=$(echo "$deps"/src/libarchive-*/)
{
  cross_cmake -S "$la_src" -B "$deps/build/libarchive" \
    -DWINDOWS_VERSION=WIN10 -DENABLE_WERROR=OFF \
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DPOSIX_REGEX_LIB=NONE \
    -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF \
    -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_WINAPI_EXITCODE=1 \
    -DBZIP2_LIBRARY_RELEASE="$deps/lib/libbz2.a" -DBZIP2_INCLUDE_DIR="$deps/include" \
    -DLIBLZMA_LIBRARY="$deps/lib/liblzma.a" -DLIBLZMA_LIBRARY_RELEASE="$deps/lib/liblzma.a" \
    -DLIBLZMA_INCLUDE_DIR="$deps/include" &&
    cmake --build "$deps/build/libarchive" --target archive_static -j "$jobs" &&
    cp "$deps/build/libarchive/libarchive/libarchive_static.a" "$deps/lib/libarchive.a" &&
    cp "$la_src/libarchive/archive.h" "$la_src/libarchive/archive_entry.h" "$deps/include/"
} >>"$log" 2>&1 || build_failed "libarchive $libarchive_version"
for codec in LIBZ LIBBZ2 LIBLZMA; do
  grep -q "^#define HAVE_$codec 1" "$deps/build/libarchive/config.h" ||
    build_failed "libarchive $libarchive_version: it did not take $codec"
done
built "libarchive $libarchive_version"

cat >"$deps/libarchive.cmake" <<EOF
# Written by tools/windows-deps.sh: libarchive $libarchive_version, bzip2
# $bzip2_version, xz-utils $xz_version (liblzma) and Debian's mingw zlib,
# static, for x86_64-w64-mingw32.
add_library(gwt_libarchive STATIC IMPORTED)
set_target_properties(gwt_libarchive PROPERTIES
  IMPORTED_LOCATION "\${CMAKE_CURRENT_LIST_DIR}/lib/libarchive.a"
  INTERFACE_INCLUDE_DIRECTORIES "\${CMAKE_CURRENT_LIST_DIR}/include"
  INTERFACE_COMPILE_DEFINITIONS "LIBARCHIVE_STATIC"
  INTERFACE_LINK_LIBRARIES "\${CMAKE_CURRENT_LIST_DIR}/lib/liblzma.a;\${CMAKE_CURRENT_LIST_DIR}/lib/libbz2.a;$zlib")
EOF
rm -rf "$deps/src" "$deps/build" "$deps/apt"
printf '%s\n%s\n' "$wanted" \
  "built $(date -u '+%Y-%m-%d %H:%M UTC') in $(($(date +%s) - started)) s: libarchive $libarchive_version, bzip2 $bzip2_version, xz-utils $xz_version, zlib from libz-mingw-w64-dev" \
  >"$deps/stamp"
echo "windows-deps.sh: done in $(($(date +%s) - started)) s"
