#!/usr/bin/env bash
# bench/nodeinfo_vs_crashgetnode.sh - time nodeinfo's lookups against a C
# floor and against Debian crashmail's crashgetnode.
#
# usage: bench/nodeinfo_vs_crashgetnode.sh
#
# Builds nodeinfo, make_nodelist, floor_nodelist, floor_crc and alternate
# (Release, preset "bench"), writes a 59,400-node nodelist NODELIST.360
# with its CRC (bench/make_nodelist.cc), compiles it with crashlist into
# crashlist's index, and times, one process per run, every run pinned to
# one CPU:
#
#   nodeinfo-1    nodeinfo -l NODELIST.360 ADDRESS: the last node of the
#                 list, so the whole text is read (and its CRC checked);
#   floor         floor_nodelist NODELIST.360 ADDRESS: a C program that
#                 reads the list once in 64 KiB reads and writes one line;
#   crashgetnode  crashgetnode ADDRESS DIR, on crashlist's compiled index
#                 cmnodelist.index of the same list;
#   nodeinfo-100  nodeinfo with 100 addresses spread over the whole list,
#                 the last node among them, in one process;
#   crc-alone     floor_crc NODELIST.360: the list mapped and its CRC
#                 checked as nodeinfo does it, nothing else: what any
#                 lookup that checks the CRC costs at least.
#
# Each round is one call of bench/alternate over the five commands: warm-up
# turns, then RUNS turns, each running every command once in a shuffled
# order, so that a ratio is taken between runs of the same turn while the
# machine's speed drifts.  The table gives the medians over the rounds of
# the round medians and of the ratios.
#
# Environment:
#   RUNS=N          turns per round (default 100)
#   ROUNDS=N        rounds (default 5)
#   NODES=N         nodes in the list (default 59400)
#   BENCH_DATA=DIR  scratch directory (default build/bench-nodeinfo); under
#                   build/ or outside the source tree
#   BENCH_CPU=N     CPU every timed run is pinned to (default: the last
#                   one); empty: no pinning
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/bench/lib.sh"
bench_scratch nodeinfo_vs_crashgetnode.sh "$repo/build/bench-nodeinfo" .gwt-bench-nodeinfo
runs=${RUNS:-100}
rounds=${ROUNDS:-5}
nodes=${NODES:-59400}
cpu=${BENCH_CPU-$(($(nproc) - 1))}
cd "$repo"


tools/ensure-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev libarchive-dev \
  nlohmann-json3-dev libbenchmark-dev crashmail

log "building (Release) in build/bench"
cmake --preset bench >/dev/null
cmake --build --preset bench --target nodeinfo make_nodelist floor_nodelist floor_crc alternate \
  >/dev/null
nodeinfo="$repo/build/bench/nodeinfo/nodeinfo"
floor="$repo/build/bench/bench/floor_nodelist"
floor_crc="$repo/build/bench/bench/floor_crc"
alternate="$repo/build/bench/bench/alternate"

rm -rf "$data"
mkdir -p "$data"
touch "$data/.gwt-bench-nodeinfo"
log "writing a nodelist of $nodes nodes"
"$repo/build/bench/bench/make_nodelist" "$data" "$nodes" >&2
rm -f "$data/NODEDIFF.002"
printf 'NODELIST\n' >"$data/cmnodelist.prefs"
crashlist "$data" >/dev/null
list="$data/NODELIST.360"

# The nodes of the list in list order, as nodeinfo lists them; the last
# one, and 100 spread over the list with the last among them.
mapfile -t all < <("$nodeinfo" -l "$list" --json "1:*/*" "2:*/*" "3:*/*" "4:*/*" |
  sed -n 's/^{"address":"\([^"]*\)","domain":[^,]*,"listed":true,"status":"Node".*/\1/p')
count=${#all[@]}
[ "$count" = "$nodes" ] || {
  echo "nodeinfo_vs_crashgetnode.sh: nodeinfo lists $count nodes, not $nodes" >&2
  exit 1
}
last=${all[$((count - 1))]}
hundred=()
for ((i = 1; i <= 100; ++i)); do
  hundred+=("${all[$((i * count / 100 - 1))]}")
done

# --- checks: each run does the whole job ---------------------------------

ours=$("$nodeinfo" -l "$list" --json "$last")
theirs=$(crashgetnode "$last" "$data")
system=$(printf '%s\n' "$theirs" | sed -n 's/^Name: //p' | tr _ ' ')
case "$ours" in
  *"\"system\":\"$system\""*) ;;
  *)
    echo "nodeinfo_vs_crashgetnode.sh: nodeinfo and crashgetnode disagree on $last" >&2
    printf '%s\n%s\n' "$ours" "$theirs" >&2
    exit 1
    ;;
esac
answers=$("$nodeinfo" -l "$list" --json "${hundred[@]}" | grep -c '"listed":true')
[ "$answers" = 100 ] || {
  echo "nodeinfo_vs_crashgetnode.sh: nodeinfo answered $answers of the 100 addresses" >&2
  exit 1
}
log "checks passed: nodeinfo and crashgetnode agree on $last; nodeinfo answers all 100 addresses"

# --- timing ----------------------------------------------------------------

pin=()
if [ -n "$cpu" ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
fi
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.6f", a/b}'; }

declare -a t1 tf tc t100 tz rf rc r100 rz
inverse() { awk -v a="$1" 'BEGIN{printf "%.6f", 1/a}'; }
crashgetnode=$(command -v crashgetnode)
for ((round = 0; round < rounds; ++round)); do
  log "round $((round + 1)) of $rounds: $runs turns"
  # One line per command: its median time in seconds, and the median of
  # its time over nodeinfo-1's in the same turn.
  mapfile -t m < <(cd "$data" && "${pin[@]}" "$alternate" "$runs" 10 "$data/output.txt" \
    -- "$nodeinfo" -l NODELIST.360 "$last" \
    -- "$floor" NODELIST.360 "$last" \
    -- "$crashgetnode" "$last" "$data" \
    -- "$nodeinfo" -l NODELIST.360 "${hundred[@]}" \
    -- "$floor_crc" NODELIST.360)
  rm -f "$data/output.txt"
  [ "${#m[@]}" = 5 ] || {
    echo "nodeinfo_vs_crashgetnode.sh: bench/alternate failed" >&2
    exit 1
  }
  for i in 0 1 2 3 4; do
    secs[i]=${m[i]%%$'\t'*}
    turns[i]=${m[i]##*$'\t'}
  done
  t1+=("${secs[0]}")
  tf+=("${secs[1]}")
  tc+=("${secs[2]}")
  t100+=("${secs[3]}")
  tz+=("${secs[4]}")
  rf+=("$(inverse "${turns[1]}")")
  rc+=("$(inverse "${turns[2]}")")
  r100+=("${turns[3]}")
  rz+=("$(ratio "${turns[4]}" "${turns[2]}")")
done

ms() { awk -v s="$1" 'BEGIN{printf "%.3f ms", s*1000}'; }
fmt() { awk -v a="$1" 'BEGIN{printf "%.2fx", a}'; }
row() { printf '| %-58s | %10s | %10s | %7s | %7s | %-6s |\n' "$@"; }

q1=$(median "${rf[@]}")
q2=$(median "${rc[@]}")
q3=$(median "${r100[@]}")
q4=$(median "${rz[@]}")
echo
echo "Tree: $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo "not a git checkout")"
echo "List: $nodes nodes, $(wc -c <"$list") bytes; $rounds rounds of $runs turns, medians, warm page cache${pin:+, pinned to CPU $cpu}"
echo
row measurement nodeinfo other ratio goal result
row "one lookup (the last node) against floor_nodelist" "$(ms "$(median "${t1[@]}")")" \
  "$(ms "$(median "${tf[@]}")")" "$(fmt "$q1")" "<= 1.5x" "$(verdict "$q1" 1.5)"
row "one lookup against crashgetnode on crashlist's index" "$(ms "$(median "${t1[@]}")")" \
  "$(ms "$(median "${tc[@]}")")" "$(fmt "$q2")" "<= 0.6x" "$(verdict "$q2" 0.6)"
row "100 addresses in one process against one address" "$(ms "$(median "${t100[@]}")")" \
  "$(ms "$(median "${t1[@]}")")" "$(fmt "$q3")" "<= 5x" "$(verdict "$q3" 5)"
row "bound: the CRC alone (floor_crc) against crashgetnode" "$(ms "$(median "${tz[@]}")")" \
  "$(ms "$(median "${tc[@]}")")" "$(fmt "$q4")" "" ""
