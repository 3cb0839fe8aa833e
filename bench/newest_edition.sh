#!/usr/bin/env bash
# bench/newest_edition.sh - what finding the newest edition beside a base
# name costs nodeinfo and mknlx, with ten editions of a 6 MB list there.
#
# usage: bench/newest_edition.sh
#
# Builds nodeinfo, mknlx, make_nodelist and alternate (Release, preset
# "bench"), writes a 59,400-node nodelist (bench/make_nodelist.cc, about
# 6 MB) and nine editions of the weeks before it beside it, NODELIST.297 to
# NODELIST.360: the same text under the first line of each week (the CRC
# covers the text after the first line, so each carries a good one).  Then
# it times, one process per run, every run pinned to one CPU:
#
#   nodeinfo-base  nodeinfo ADDRESS, no -l: the base name NODELIST, its
#                  newest edition found among the ten by their first lines;
#   nodeinfo-file  nodeinfo -l NODELIST.360 ADDRESS: the newest named;
#   mknlx-base     mknlx -o BASE.NLX NODELIST (no nodediff beside it);
#   mknlx-file     mknlx -o FILE.NLX NODELIST.360: the newest named alone.
#
# ADDRESS is the last node of the list, so the whole text is read for its
# CRC either way.  Each round is two calls of bench/alternate, one over
# each pair: warm-up turns, then RUNS turns, each running both commands
# once in a shuffled order, so that a ratio is taken between runs of the
# same turn while the machine's speed drifts.  The table gives the medians
# over the rounds of the round medians and of the ratios.
#
# Environment:
#   RUNS=N          turns per round (default 100)
#   ROUNDS=N        rounds (default 5)
#   NODES=N         nodes in the list (default 59400)
#   BENCH_DATA=DIR  scratch directory (default build/bench-editions); under
#                   build/ or outside the source tree
#   BENCH_CPU=N     CPU every timed run is pinned to (default: the last
#                   one); empty: no pinning
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/bench/lib.sh"
bench_scratch newest_edition.sh "$repo/build/bench-editions" .gwt-bench-editions
runs=${RUNS:-100}
rounds=${ROUNDS:-5}
nodes=${NODES:-59400}
cpu=${BENCH_CPU-$(($(nproc) - 1))}
cd "$repo"

tools/ensure-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev libarchive-dev \
  nlohmann-json3-dev libbenchmark-dev

log "building (Release) in build/bench"
cmake --preset bench >/dev/null
cmake --build --preset bench --target nodeinfo mknlx make_nodelist alternate >/dev/null
nodeinfo="$repo/build/bench/nodeinfo/nodeinfo"
mknlx="$repo/build/bench/mknlx/mknlx"
alternate="$repo/build/bench/bench/alternate"

rm -rf "$data"
mkdir -p "$data"
touch "$data/.gwt-bench-editions"
log "writing a nodelist of $nodes nodes and the nine editions before it"
"$repo/build/bench/bench/make_nodelist" "$data" "$nodes" >&2
rm -f "$data/NODEDIFF.002"
newest="$data/NODELIST.360"
first=$(head -n 1 "$newest")
crc=${first##*: }
crc=${crc%$'\r'}
for ((week = 1; week <= 9; ++week)); do
  day="2025-12-26 - $((7 * week)) days"
  number=$(date -d "$day" +%j)
  {
    printf ';A FidoNet Nodelist for %s -- Day number %s : %s\r\n' \
      "$(date -d "$day" '+%A, %B %-d, %Y')" "$number" "$crc"
    tail -n +2 "$newest"
  } >"$data/NODELIST.$number"
done

# --- checks: both forms answer from the newest edition -------------------

last=$("$nodeinfo" -l "$newest" --json "4:*/*" | tail -n 1 | sed 's/^{"address":"\([^"]*\)".*/\1/')
base_answer=$(cd "$data" && "$nodeinfo" --json "$last")
file_answer=$(cd "$data" && "$nodeinfo" --json -l NODELIST.360 "$last")
if [ "$base_answer" != "$file_answer" ] || [[ $base_answer != *'"list":"NODELIST.360"'* ]]; then
  echo "newest_edition.sh: nodeinfo answers differently for the base name and NODELIST.360" >&2
  printf '%s\n%s\n' "$base_answer" "$file_answer" >&2
  exit 1
fi
(cd "$data" && "$mknlx" -o BASE.NLX NODELIST 2>base.txt && "$mknlx" -o FILE.NLX NODELIST.360 2>file.txt)
if ! cmp -s "$data/BASE.NLX" "$data/FILE.NLX" ||
  ! grep -q 'from NODELIST.360 of December 26, 2025' "$data/base.txt"; then
  echo "newest_edition.sh: mknlx NODELIST did not compile NODELIST.360 as mknlx NODELIST.360 does" >&2
  cat "$data/base.txt" "$data/file.txt" >&2
  exit 1
fi
log "checks passed: both forms answer $last from NODELIST.360, and both indexes are the same"

# --- timing ----------------------------------------------------------------

pin=()
if [ -n "$cpu" ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
fi
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.6f", a/b}'; }

# One call of bench/alternate over the newest named and the base name: a
# line each, the median time in seconds and, on the second line, the
# median of the base name's time over the newest's in the same turn.
pair() {
  mapfile -t m < <(cd "$data" && "${pin[@]}" "$alternate" "$runs" 10 "$data/output.txt" "$@")
  rm -f "$data/output.txt"
  [ "${#m[@]}" = 2 ] || {
    echo "newest_edition.sh: bench/alternate failed" >&2
    exit 1
  }
  file_secs=${m[0]%%$'\t'*}
  base_secs=${m[1]%%$'\t'*}
  base_ratio=${m[1]##*$'\t'}
}

declare -a node_base node_file node_ratio mknlx_base mknlx_file mknlx_ratio
for ((round = 0; round < rounds; ++round)); do
  log "round $((round + 1)) of $rounds: $runs turns of each pair"
  pair -- "$nodeinfo" -l NODELIST.360 "$last" -- "$nodeinfo" "$last"
  node_file+=("$file_secs")
  node_base+=("$base_secs")
  node_ratio+=("$base_ratio")
  pair -- "$mknlx" -o FILE.NLX NODELIST.360 -- "$mknlx" -o BASE.NLX NODELIST
  mknlx_file+=("$file_secs")
  mknlx_base+=("$base_secs")
  mknlx_ratio+=("$base_ratio")
done

ms() { awk -v s="$1" 'BEGIN{printf "%.3f ms", s*1000}'; }
fmt() { awk -v a="$1" 'BEGIN{printf "%.2fx", a}'; }
row() { printf '| %-52s | %10s | %10s | %7s | %7s | %-6s |\n' "$@"; }

qn=$(median "${node_ratio[@]}")
qm=$(median "${mknlx_ratio[@]}")
echo
echo "Tree: $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo "not a git checkout")"
echo "Ten editions of $(wc -c <"$newest") bytes each ($nodes nodes); $rounds rounds of $runs turns, medians, warm page cache${pin:+, pinned to CPU $cpu}"
echo
row measurement "base name" "newest" ratio goal result
row "nodeinfo ADDRESS against nodeinfo -l NODELIST.360" "$(ms "$(median "${node_base[@]}")")" \
  "$(ms "$(median "${node_file[@]}")")" "$(fmt "$qn")" "<= 1.3x" "$(verdict "$qn" 1.3)"
row "mknlx NODELIST against mknlx NODELIST.360" "$(ms "$(median "${mknlx_base[@]}")")" \
  "$(ms "$(median "${mknlx_file[@]}")")" "$(fmt "$qm")" "<= 1.3x" "$(verdict "$qm" 1.3)"
