#!/bin/sh
# Builds the Windows zip of a windows build tree into a scratch directory
# and checks what it holds: one folder with the four programs, README.txt
# (this README.md) and LICENSE.txt, the man pages (man/*.1) as man/NAME.txt,
# examples/weekly.bat and the sample gateway as examples/gateway, and
# nothing else; every text file with CR LF line ends.  With WINE_RUN set,
# it then runs the unpacked examples\weekly.bat under Wine on a nodelist
# folder holding a real zipped edition and nodediff (mknlx/testdata), as
# Task Scheduler would, and checks the new edition, the index and the log;
# then with a nodediff that fits no edition (status 2 and its line in the
# log), and with one that stops the run (status 1).
# cpack installs from the build tree and builds nothing itself, so the
# programs must have been built before.
#
# usage: check-zip.sh BUILD_DIR [PROGRAM...]
#   PROGRAM   built files that must exist before packaging
#   CPACK     environment: the cpack to run (default: cpack on the PATH)
#   CMAKE     environment: the cmake that lists the zip (default: cmake)
#   WINE_RUN  environment: tools/wine-run.sh, to run weekly.bat (default: not run)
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

source=$(cd "$(dirname "$0")/.." && pwd)
listing=$(cd "$scratch" && "$cmake" -E tar tf "$name" | grep -v '/$' | sort) ||
  fail "cannot list $name"
expected=$({
  for file in LICENSE.txt README.txt mknlx.exe nodechk.exe nodeinfo.exe vesk.exe examples/weekly.bat; do
    echo "$file"
  done
  for page in "$source"/man/*.1; do
    echo "man/$(basename "$page" .1).txt"
  done
  (cd "$source/samples" && find gateway -type f | sed 's|^|examples/|')
} | sed "s|^|$folder/|" | sort)
if [ "$listing" != "$expected" ]; then
  printf 'expected:\n%s\nfound:\n%s\n' "$expected" "$listing" >&2
  fail "$name does not hold what it should"
fi

(cd "$scratch" && "$cmake" -E tar xf "$name") || fail "cannot unpack $name"
unpacked="$scratch/$folder"
cr=$(printf '\r')
for path in "$unpacked"/README.txt "$unpacked"/LICENSE.txt "$unpacked"/examples/weekly.bat \
            "$unpacked"/man/*.txt; do
  file=${path#"$unpacked"/}
  [ -s "$path" ] || fail "$file is empty"
  # Every line ends CR LF, the last one included.
  if grep -qv "$cr\$" "$path" || [ "$(tail -c 1 "$path" | od -An -c | tr -d ' ')" != '\n' ]; then
    fail "$file has a line that does not end CR LF"
  fi
done
tr -d '\r' <"$unpacked/README.txt" | cmp -s - "$source/README.md" ||
  fail "README.txt is not README.md"
echo "check-zip.sh: $name holds the four programs, README.txt, LICENSE.txt, the man pages" \
     "and the examples, in CR LF text"

[ -n "${WINE_RUN:-}" ] || exit 0
# weekly.bat from the unpacked zip, on a nodelist folder given as its
# argument, the way README.txt's schtasks line runs it.
nodelists="$scratch/nodelist"
mkdir "$nodelists"
cp "$source/mknlx/testdata/tqwnet/TQWNET.Z69" "$nodelists/NODELIST.Z69"
cp "$source/mknlx/testdata/tqwnet/TQWDIFF.Z71" "$nodelists/NODEDIFF.Z71"
windows_path() {
  printf 'Z:%s' "$1" | tr / '\\'
}
status=0
(cd "$scratch" && "$WINE_RUN" cmd.exe /c "$(windows_path "$unpacked/examples/weekly.bat")" \
   "$(windows_path "$nodelists")") >"$scratch/weekly.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/weekly.out" "$nodelists/mknlx.log" >&2; fail "weekly.bat: status $status"; }
cmp -s "$nodelists/NODELIST.NLX" "$source/mknlx/testdata/tqwnet/tqwnet-271.nlx" ||
  fail "weekly.bat: NODELIST.NLX is not the index of the new edition"
[ -f "$nodelists/NODELIST.271" ] || fail "weekly.bat: no new edition NODELIST.271"
grep -q "mknlx: wrote NODELIST.NLX from .*: 126 nodes listed" "$nodelists/mknlx.log" ||
  { cat "$nodelists/mknlx.log" >&2; fail "weekly.bat: mknlx.log does not say what mknlx wrote"; }
echo "check-zip.sh: examples\\weekly.bat made NODELIST.271 and NODELIST.NLX under Wine"

# A week's nodediff that never arrived: next week's fits no edition on
# hand.  mknlx writes the index from NODELIST.271 with a note, status 2,
# and the log says so after mknlx's lines (not "failed": the index was
# written).
printf ';A tqwnet Nodelist for Friday, October 4, 2024 -- Day number 278 : 1\r\nD1\r\nA1\r\n;A tqwnet Nodelist for Friday, October 11, 2024 -- Day number 285 : 1\r\n' \
  >"$nodelists/NODEDIFF.285"
status=0
(cd "$scratch" && "$WINE_RUN" cmd.exe /c "$(windows_path "$unpacked/examples/weekly.bat")" \
   "$(windows_path "$nodelists")") >"$scratch/weekly.out" 2>&1 || status=$?
[ "$status" -eq 2 ] || { cat "$scratch/weekly.out" "$nodelists/mknlx.log" >&2; fail "weekly.bat on a stalled chain: status $status, not 2"; }
tr -d '\r' <"$nodelists/mknlx.log" | tail -n 3 >"$scratch/stalled.log"
grep -q '^mknlx: NODEDIFF.285: fits no edition on hand: ' "$scratch/stalled.log" &&
  grep -q '^mknlx: wrote NODELIST.NLX from NODELIST.271 ' "$scratch/stalled.log" &&
  [ "$(tail -n 1 "$scratch/stalled.log")" = "mknlx: status 2, the index was written: see above" ] ||
  { cat "$nodelists/mknlx.log" >&2; fail "weekly.bat: mknlx.log does not end with the stalled chain and status 2"; }
echo "check-zip.sh: examples\\weekly.bat said the stalled chain and status 2 under Wine"

# A nodediff whose lines end in CR alone stops the run: status 1, and the
# log's last line says that no index was written.
tr '\n' '\r' <"$nodelists/NODEDIFF.285" >"$nodelists/NODEDIFF.Z85" && rm "$nodelists/NODEDIFF.285"
status=0
(cd "$scratch" && "$WINE_RUN" cmd.exe /c "$(windows_path "$unpacked/examples/weekly.bat")" \
   "$(windows_path "$nodelists")") >"$scratch/weekly.out" 2>&1 || status=$?
[ "$status" -eq 1 ] &&
  [ "$(tr -d '\r' <"$nodelists/mknlx.log" | tail -n 1)" = "mknlx failed: status 1, no index written" ] ||
  { cat "$scratch/weekly.out" "$nodelists/mknlx.log" >&2; fail "weekly.bat on a failed run: status $status, or no status line"; }
echo "check-zip.sh: examples\\weekly.bat said status 1 under Wine"

# METRICS, the second argument, as README.txt's line for windows_exporter
# gives it (a folder name with a blank): the failed run writes its status,
# the next one, once the bad nodediff is gone, its figures.
metrics_dir="$scratch/textfile inputs"
mkdir "$metrics_dir"
for expected in 1 0; do
  [ "$expected" -eq 0 ] && rm "$nodelists/NODEDIFF.Z85"
  status=0
  (cd "$scratch" && "$WINE_RUN" cmd.exe /c "$(windows_path "$unpacked/examples/weekly.bat")" \
     "$(windows_path "$nodelists")" "$(windows_path "$metrics_dir/mknlx.prom")") \
    >"$scratch/weekly.out" 2>&1 || status=$?
  [ "$status" -eq "$expected" ] &&
    grep -qx "fidonet_nodelist_run_status{list=\"NODELIST\"} $expected" "$metrics_dir/mknlx.prom" ||
    { cat "$scratch/weekly.out" "$nodelists/mknlx.log" "$metrics_dir/mknlx.prom" >&2; fail "weekly.bat with METRICS: status $status, not $expected, or no such figure"; }
done
grep -qx 'fidonet_nodelist_nodes{list="NODELIST"} 126' "$metrics_dir/mknlx.prom" ||
  { cat "$metrics_dir/mknlx.prom" >&2; fail "weekly.bat with METRICS: no node count"; }
[ "$(ls -A "$metrics_dir")" = "mknlx.prom" ] || fail "weekly.bat with METRICS: more than mknlx.prom in its folder"
echo "check-zip.sh: examples\\weekly.bat wrote the run's metrics under Wine"
