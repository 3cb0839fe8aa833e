#!/usr/bin/env bash
# bench/nodeinfo_vs_crashgetnode.sh - time nodeinfo's lookups against a C
# floor and against Debian crashmail's crashgetnode.
#
# usage: bench/nodeinfo_vs_crashgetnode.sh
#
# Builds nodeinfo, make_nodelist and floor_nodelist (Release, preset
# "bench"), writes a 59,400-node nodelist NODELIST.360 with its CRC
# (bench/make_nodelist.cc), compiles it with crashlist into crashlist's
# index, and times, one process per run, every run pinned to one CPU:
#
#   nodeinfo-1    nodeinfo -l NODELIST.360 ADDRESS: the last node of the
#                 list, so the whole text is read (and its CRC checked);
#   floor         floor_nodelist NODELIST.360 ADDRESS: a C program that
#                 reads the list once in 64 KiB reads and writes one line;
#   crashgetnode  crashgetnode ADDRESS DIR, on crashlist's compiled index
#                 cmnodelist.index of the same list;
#   nodeinfo-100  nodeinfo with 100 addresses spread over the whole list,
#                 the last node among them, in one process.
#
# Each round is one hyperfine call over the four commands (warm-up runs,
# then RUNS runs of each); the table gives the medians over the rounds of
# the round medians and of the ratios.
#
# Environment:
#   RUNS=N          runs of each command per round (default 100)
#   ROUNDS=N        rounds (default 5)
#   NODES=N         nodes in the list (default 59400)
#   BENCH_DATA=DIR  scratch directory (default build/bench-nodeinfo); under
#                   build/ or outside the source tree
#   BENCH_CPU=N     CPU every timed run is pinned to (default: the last
#                   one); empty: no pinning
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
data=${BENCH_DATA:-$repo/build/bench-nodeinfo}
case "$data" in
  /*) ;;
  *) data="$PWD/$data" ;;
esac
case "$data/" in
  "$repo"/build/*) ;;
  "$repo"/*)
    echo "nodeinfo_vs_crashgetnode.sh: BENCH_DATA must lie under build/ or outside the source tree" >&2
    exit 1
    ;;
esac
if [ -d "$data" ] && [ ! -e "$data/.gwt-bench-nodeinfo" ] && [ -n "$(ls -A "$data")" ]; then
  echo "nodeinfo_vs_crashgetnode.sh: $data is not empty and not a scratch directory of this script" >&2
  exit 1
fi
runs=${RUNS:-100}
rounds=${ROUNDS:-5}
nodes=${NODES:-59400}
cpu=${BENCH_CPU-$(($(nproc) - 1))}
cd "$repo"

log() { printf '== %s\n' "$*" >&2; }

tools/ensure-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev libarchive-dev \
  nlohmann-json3-dev libbenchmark-dev crashmail hyperfine

log "building (Release) in build/bench"
cmake --preset bench >/dev/null
cmake --build --preset bench --target nodeinfo make_nodelist floor_nodelist >/dev/null
nodeinfo="$repo/build/bench/nodeinfo/nodeinfo"
floor="$repo/build/bench/bench/floor_nodelist"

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
  sed -n 's/^{"address":"\([^"]*\)","listed":true,"status":"Node".*/\1/p')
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
median() {
  printf '%s\n' "$@" | sort -g | awk '{t[NR]=$1} END{print (NR%2) ? t[(NR+1)/2] : (t[NR/2]+t[NR/2+1])/2}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.6f", a/b}'; }

declare -a t1 tf tc t100 rf rc r100
for ((round = 0; round < rounds; ++round)); do
  log "round $((round + 1)) of $rounds: $runs runs of each"
  csv="$data/round-$round.csv"
  (cd "$data" && "${pin[@]}" hyperfine -N -i --style none --warmup 10 --runs "$runs" \
    --export-csv "$csv" \
    "$nodeinfo -l NODELIST.360 $last" \
    "$floor NODELIST.360 $last" \
    "crashgetnode $last $data" \
    "$nodeinfo -l NODELIST.360 ${hundred[*]}") >/dev/null 2>&1
  # The median column of each command's row.
  mapfile -t m < <(awk -F, 'NR > 1 { print $4 }' "$csv")
  t1+=("${m[0]}")
  tf+=("${m[1]}")
  tc+=("${m[2]}")
  t100+=("${m[3]}")
  rf+=("$(ratio "${m[0]}" "${m[1]}")")
  rc+=("$(ratio "${m[0]}" "${m[2]}")")
  r100+=("$(ratio "${m[3]}" "${m[0]}")")
done

ms() { awk -v s="$1" 'BEGIN{printf "%.3f ms", s*1000}'; }
fmt() { awk -v a="$1" 'BEGIN{printf "%.2fx", a}'; }
verdict() { awk -v v="$1" -v lim="$2" 'BEGIN{print (v <= lim) ? "met" : "MISSED"}'; }
row() { printf '| %-58s | %10s | %10s | %7s | %7s | %-6s |\n' "$@"; }

q1=$(median "${rf[@]}")
q2=$(median "${rc[@]}")
q3=$(median "${r100[@]}")
echo
echo "Tree: $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo "not a git checkout")"
echo "List: $nodes nodes, $(wc -c <"$list") bytes; $rounds rounds of $runs runs, medians, warm page cache${pin:+, pinned to CPU $cpu}"
echo
row measurement nodeinfo other ratio goal result
row "one lookup (the last node) against floor_nodelist" "$(ms "$(median "${t1[@]}")")" \
  "$(ms "$(median "${tf[@]}")")" "$(fmt "$q1")" "<= 1.5x" "$(verdict "$q1" 1.5)"
row "one lookup against crashgetnode on crashlist's index" "$(ms "$(median "${t1[@]}")")" \
  "$(ms "$(median "${tc[@]}")")" "$(fmt "$q2")" "<= 0.6x" "$(verdict "$q2" 0.6)"
row "100 addresses in one process against one address" "$(ms "$(median "${t100[@]}")")" \
  "$(ms "$(median "${t1[@]}")")" "$(fmt "$q3")" "<= 5x" "$(verdict "$q3" 5)"
