#!/usr/bin/env bash
# bench/mknlx_vs_crashlist.sh - time mknlx's weekly update against Debian
# crashmail's crashlist compiling the same nodelist.
#
# usage: bench/mknlx_vs_crashlist.sh
#
# Builds mknlx and make_nodelist (Release, preset "bench"), writes a
# 60,000-node nodelist NODELIST.360 and the nodediff NODEDIFF.002 of the
# week after it, and times, taking turns, every run pinned to one CPU:
#
#   mknlx      in a directory with NODELIST.360, NODEDIFF.002 and last
#              week's index: finds the newest edition, checks its CRC,
#              applies the diff, checks the CRC of the result, writes
#              NODELIST.002 and compiles it into NODELIST.NLX (the new
#              edition is removed again before each run, outside the time);
#   crashlist  in a directory with NODELIST.360 and a cmnodelist.prefs that
#              names NODELIST: compiles the newest edition into its index
#              cmnodelist.index, checking nothing.
#
# It prints the median wall times, the ratio and the peak memory of each.
#
# Environment:
#   RUNS=N          timed runs of each (default 21), after one warm-up each
#   NODES=N         nodes in the list (default 60000)
#   BENCH_DATA=DIR  scratch directory (default build/bench-mknlx); under
#                   build/ or outside the source tree
#   BENCH_CPU=N     CPU every timed run is pinned to (default: the last one, as
#                   bench/run.sh does; pick an idle one); empty: no pinning
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/bench/lib.sh"
bench_scratch mknlx_vs_crashlist.sh "$repo/build/bench-mknlx" .gwt-bench-mknlx
runs=${RUNS:-21}
nodes=${NODES:-60000}
cpu=${BENCH_CPU-$(($(nproc) - 1))}
cd "$repo"


tools/ensure-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev libarchive-dev \
  libbenchmark-dev crashmail time

log "building (Release) in build/bench"
cmake --preset bench >/dev/null
cmake --build --preset bench --target mknlx make_nodelist >/dev/null
mknlx="$repo/build/bench/mknlx/mknlx"

rm -rf "$data"
mkdir -p "$data/mknlx" "$data/crashlist"
touch "$data/.gwt-bench-mknlx"
log "writing a nodelist of $nodes nodes and its nodediff"
"$repo/build/bench/bench/make_nodelist" "$data/mknlx" "$nodes" >&2
cp "$data/mknlx/NODELIST.360" "$data/crashlist/"
printf 'NODELIST\n' >"$data/crashlist/cmnodelist.prefs"

# --- checks: each run does the whole job --------------------------------

# Last week's index.  Named alone, the edition is compiled as it is and
# mknlx says (status 2) that the nodediff beside it waits.
status=0
(cd "$data/mknlx" && "$mknlx" -o NODELIST.NLX NODELIST.360 2>/dev/null) || status=$?
[ "$status" = 2 ] || {
  echo "mknlx_vs_crashlist.sh: compiling last week's edition gave status $status, not 2" >&2
  exit 1
}
out=$(cd "$data/mknlx" && "$mknlx" 2>&1)
case "$out" in
  *"wrote NODELIST.002 from NODELIST.360 and NODEDIFF.002"*"wrote NODELIST.NLX"*) ;;
  *)
    echo "mknlx_vs_crashlist.sh: mknlx did not apply the diff: $out" >&2
    exit 1
    ;;
esac
listed=$("$mknlx" --list "$data/mknlx/NODELIST.NLX" | wc -l)
crashlist "$data/crashlist" >/dev/null
[ -s "$data/crashlist/cmnodelist.index" ] || {
  echo "mknlx_vs_crashlist.sh: crashlist wrote no index" >&2
  exit 1
}
log "checks passed: mknlx applied the diff with both CRC checks ($listed entries listed); crashlist wrote its index"

# --- timing ----------------------------------------------------------------

pin=()
if [ -n "$cpu" ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
fi

# The timed runs start the same way: one exec of taskset from this shell,
# which stands in mknlx's directory; crashlist is given its own.
cd "$data/mknlx"
run_mknlx() { "${pin[@]}" "$mknlx" >/dev/null 2>&1; }
reset_mknlx() { rm -f "$data/mknlx/NODELIST.002"; }
run_crashlist() { "${pin[@]}" crashlist "$data/crashlist" >/dev/null 2>&1; }

elapsed() { awk -v s="$1" -v e="$2" 'BEGIN{printf "%.6f", e-s}'; }

reset_mknlx; run_mknlx || true
run_crashlist || true
a=()
b=()
for ((i = 0; i < runs; ++i)); do
  reset_mknlx
  start=$EPOCHREALTIME
  run_mknlx
  end=$EPOCHREALTIME
  a+=("$(elapsed "$start" "$end")")
  start=$EPOCHREALTIME
  run_crashlist
  end=$EPOCHREALTIME
  b+=("$(elapsed "$start" "$end")")
done
ta=$(median "${a[@]}")
tb=$(median "${b[@]}")

reset_mknlx
rss_a=$(/usr/bin/time -f '%M' "$mknlx" 2>&1 >/dev/null | tail -n 1)
rss_b=$(/usr/bin/time -f '%M' crashlist "$data/crashlist" 2>&1 >/dev/null | tail -n 1)

ratio=$(awk -v a="$ta" -v b="$tb" 'BEGIN{printf "%.2f", a/b}')
verdict=$(verdict "$ratio" 0.5)
ms() { awk -v s="$1" 'BEGIN{printf "%.1f ms", s*1000}'; }
mib() { awk -v k="$1" 'BEGIN{printf "%.1f MiB", k/1024}'; }

echo
echo "Tree: $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo "not a git checkout")"
echo "Median of $runs runs, wall clock, warm page cache${pin:+, pinned to CPU $cpu}"
echo
printf '| %-52s | %10s | %10s |\n' measurement time "peak RSS"
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..54})" "------------" "------------"
printf '| %-52s | %10s | %10s |\n' "mknlx: diff applied, both CRCs checked, compiled" "$(ms "$ta")" "$(mib "$rss_a")"
printf '| %-52s | %10s | %10s |\n' "crashlist: the same list compiled, nothing checked" "$(ms "$tb")" "$(mib "$rss_b")"
printf '| %-52s | %10s | %10s |\n' "ratio mknlx / crashlist (goal <= 0.50)" "${ratio}x" "$verdict"
