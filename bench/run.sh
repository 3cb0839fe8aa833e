#!/usr/bin/env bash
# bench/run.sh - time nodechk and vesk against floors and against Taylor UUCP.
#
# usage: bench/run.sh
#
# Builds the Release tree (preset "bench", build/bench), writes the index
# and the spools into a scratch directory, and times whole runs of the
# programs, each against a floor measured in the same run:
#
#   nodechk  100 absent addresses of the last zone of a 4-million-word
#            (8 MB) index, so every lookup reads the whole file; floor:
#            floor_read, the same file read 100 times in 2048-byte reads.
#   vesk in  spools of 5,000, 20,000 and 50,000 inbound jobs; floor:
#            floor_spool, every execute file read and one stat per job.
#   uustat   Taylor UUCP's "uustat -a" over jobs queued with "uux -r" in a
#            private configuration, per job against vesk at the same size.
#
# Then it runs the in-process benchmarks (gwt_bench, 5 repetitions) and
# prints the tables.
# Each program takes turns with its floor (or with uustat), one warm-up run
# each and then RUNS timed runs each, every run pinned to one CPU; the
# tables give the median wall times, with the files in the page cache.
#
# Environment:
#   RUNS=N           runs per measurement (default 11)
#   BENCH_DATA=DIR   scratch directory (default build/bench-data); it must
#                    lie under build/ or outside the source tree
#   UUCP_JOBS="N.."  queue sizes for the Taylor UUCP comparison
#                    (default "5000 20000"); empty skips it
#   IN_PROCESS=0     skip the in-process benchmarks
#   TOOLS=DIR        time the nodechk and vesk of another build directory
#                    (DIR/nodechk/nodechk, DIR/vesk/vesk), for instance of a
#                    changed copy of the tree; the floors stay the same
#   BENCH_CPU=N      CPU that every timed run is pinned to (default: the
#                    last one); empty: no pinning
#   BENCH_USER=NAME  run nodechk, vesk and the floors as this user (with
#                    setpriv, as root), who then owns none of the files:
#                    the usual case of an operator and a spool owned by uucp
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
data=${BENCH_DATA:-$repo/build/bench-data}
case "$data" in
  /*) ;;
  *) data="$PWD/$data" ;;
esac
cd "$repo"
build="$repo/build/bench"
runs=${RUNS:-11}
spool_sizes="5000 20000 50000"
uucp_jobs=${UUCP_JOBS-5000 20000}
index_words=4000000
addresses=100

case "$data/" in
  "$repo"/build/*) ;;
  "$repo"/*)
    echo "run.sh: BENCH_DATA must lie under build/ or outside the source tree" >&2
    exit 1
    ;;
esac

# The scratch directory is emptied first, so it must be one this script
# made (it leaves a mark in it) or an empty or missing one.
if [ -d "$data" ] && [ ! -e "$data/.gwt-bench-data" ] && [ -n "$(ls -A "$data")" ]; then
  echo "run.sh: $data is not empty and not a scratch directory of this script" >&2
  exit 1
fi

log() { printf '== %s\n' "$*" >&2; }

# Installs Debian packages if they are missing.  Another process may hold
# the dpkg lock for a while, so a failed install is tried again.
ensure_packages() {
  local try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    if tools/ensure-deps.sh "$@"; then
      return 0
    fi
    log "package install failed (try $try), retrying in 15 s"
    sleep 15
  done
  return 1
}

ensure_packages cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev time
have_uucp=1
if [ -n "$uucp_jobs" ] && ! ensure_packages uucp; then
  log "Taylor UUCP is not installed: its comparison is skipped"
  have_uucp=0
fi
[ -n "$uucp_jobs" ] || have_uucp=0

# Which sources the numbers belong to: the commit, and whether the
# programs' sources had changes not yet committed.
tree_state=$(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo "not a git checkout")
if ! git -C "$repo" diff --quiet HEAD -- host nodechk vesk 2>/dev/null; then
  tree_state="$tree_state with uncommitted changes in host/, nodechk/ or vesk/"
fi
log "building (Release) in $build"
cmake --preset bench >/dev/null
cmake --build --preset bench --target nodechk vesk make_bench_data floor_read floor_spool gwt_bench \
  >/dev/null
tools=${TOOLS:-$build}
nodechk="$tools/nodechk/nodechk"
vesk="$tools/vesk/vesk"
make_data="$build/bench/make_bench_data"
floor_read="$build/bench/floor_read"
floor_spool="$build/bench/floor_spool"

# --- data -------------------------------------------------------------

rm -rf "$data"
mkdir -p "$data/index"
touch "$data/.gwt-bench-data"
log "writing the index ($index_words words) and $addresses addresses"
"$make_data" index "$data/index/NODELIST.NLX" "$index_words" "$addresses" >"$data/addresses"
mapfile -t address_list <"$data/addresses"

for n in $spool_sizes; do
  log "writing the spool of $n jobs"
  mkdir -p "$data/spool-$n"
  "$make_data" spool "$data/spool-$n" "$n"
done

# A private Taylor UUCP: its own configuration, spool, locks and logs, all
# in the scratch directory; "uux -r" queues without calling anyone.
make_uucp() {
  local dir=$1 jobs=$2
  mkdir -p "$dir/spool" "$dir/pub" "$dir/lock"
  cat >"$dir/config" <<EOF
nodename oursite
spool $dir/spool
pubdir $dir/pub
lockdir $dir/lock
logfile $dir/Log
statfile $dir/Stats
debugfile $dir/Debug
sysfile $dir/sys
portfile $dir/port
EOF
  cat >"$dir/sys" <<EOF
system feedsite
time any
port none
call-login *
call-password *
commands rnews rmail

system oursite
time any
port none
EOF
  printf 'port none\ntype direct\n' >"$dir/port"
  # A news batch of about the average size of the vesk spools' data files.
  awk 'BEGIN { print "#! rnews 2100"; for (i = 0; i < 42; ++i) printf "%-49s\n", "Path: feedsite!not-for-mail" }' \
    >"$dir/batch"
  chown -R uucp "$dir"
  # shellcheck disable=SC2016 # $0 is expanded by the inner sh
  seq 1 "$jobs" | xargs -P "$(nproc)" -n 1 sh -c \
    'uux -I "$0/config" -r -p "feedsite!rnews" <"$0/batch"' "$dir"
}

if [ "$have_uucp" = 1 ]; then
  for n in $uucp_jobs; do
    log "queueing $n jobs with uux -r"
    start=$EPOCHREALTIME
    make_uucp "$data/uucp-$n" "$n"
    queued=$(uustat -I "$data/uucp-$n/config" -a | wc -l)
    log "  $queued jobs queued in $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.1f", b-a}') s"
    [ "$queued" = "$n" ] || { echo "run.sh: uustat sees $queued jobs, not $n" >&2; exit 1; }
  done
fi

# --- checks: the runs do what they are meant to --------------------------

status=0
out=$(cd "$data/index" && setsid -w "$nodechk" "${address_list[@]}") || status=$?
absent=$(printf '%s' "$out" | grep -c 'does not exist\.' || true)
if [ "$status" != 2 ] || [ "$absent" != "$addresses" ]; then
  echo "run.sh: nodechk answered $absent of $addresses lookups as absent (status $status)" >&2
  exit 1
fi
for n in $spool_sizes; do
  rows=$(cd "$data/spool-$n" && MYFEED=feedsite MYSITE=oursite "$vesk" in 2>/dev/null | tail -n +3)
  total=$(printf '%s\n' "$rows" | wc -l)
  missing=$(printf '%s\n' "$rows" | grep -c 'Error finding file' || true)
  if [ "$total" != "$n" ] || [ "$missing" != $((n / 10)) ]; then
    echo "run.sh: vesk listed $total rows, $missing missing, for $n jobs" >&2
    exit 1
  fi
done
log "checks passed: nodechk misses all $addresses addresses; vesk lists every job, one in ten missing"

# --- timing -------------------------------------------------------------

# Pinning every run to one CPU keeps the scheduler from moving it around,
# which makes the medians steadier.
cpu=${BENCH_CPU-$(($(nproc) - 1))}
pin=()
if [ -n "$cpu" ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
fi
if [ -n "${BENCH_USER:-}" ]; then
  pin+=(setpriv --reuid="$(id -u "$BENCH_USER")" --regid="$(id -g "$BENCH_USER")" --clear-groups)
fi

# Times two commands (with the same arguments), each RUNS times after one
# warm-up run, taking turns
# (first, second, first, ...) so that a slow spell of the machine hits both
# alike.  Prints the two median wall times in seconds.  The commands run
# with stdout and stderr on /dev/null.
median_pair() {
  local first=$1 second=$2 i start end
  local a=() b=()
  shift 2
  "$first" "$@" >/dev/null 2>&1 || true
  "$second" "$@" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; ++i)); do
    start=$EPOCHREALTIME
    "$first" "$@" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    a+=("$(awk -v s="$start" -v e="$end" 'BEGIN{printf "%.6f", e-s}')")
    start=$EPOCHREALTIME
    "$second" "$@" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    b+=("$(awk -v s="$start" -v e="$end" 'BEGIN{printf "%.6f", e-s}')")
  done
  echo "$(median "${a[@]}") $(median "${b[@]}")"
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{t[NR]=$1} END{print (NR%2) ? t[(NR+1)/2] : (t[NR/2]+t[NR/2+1])/2}'
}

# Peak resident set size of one run, in KiB.  time(1) puts a line about a
# non-zero exit status before it.
max_rss() {
  /usr/bin/time -f '%M' -o "$data/rss" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$data/rss"
}

# What is timed.  nodechk runs in a session of its own: without a
# controlling terminal its verdicts go to standard output (/dev/null).
run_nodechk() { (cd "$data/index" && exec "${pin[@]}" setsid -w "$nodechk" "${address_list[@]}"); }
run_floor_read() { "${pin[@]}" "$floor_read" "$data/index/NODELIST.NLX" "$addresses"; }
run_vesk() { (cd "$data/spool-$1" && MYFEED=feedsite MYSITE=oursite exec "${pin[@]}" "$vesk" in); }
run_floor_spool() { (cd "$data/spool-$1" && exec "${pin[@]}" "$floor_spool"); }
run_uustat() { "${pin[@]}" uustat -I "$data/uucp-$1/config" -a; }

declare -A t rss
log "timing nodechk and floor_read ($runs runs each)"
read -r "t[nodechk]" "t[floor_read]" < <(median_pair run_nodechk run_floor_read)
rss[nodechk]=$(cd "$data/index" && max_rss setsid -w "$nodechk" "${address_list[@]}")
for n in $spool_sizes; do
  log "timing vesk and floor_spool at $n jobs"
  read -r "t[vesk-$n]" "t[floor_spool-$n]" < <(median_pair run_vesk run_floor_spool "$n")
  rss[vesk-$n]=$(cd "$data/spool-$n" && MYFEED=feedsite MYSITE=oursite max_rss "$vesk" in)
  rss[floor_spool-$n]=$(cd "$data/spool-$n" && max_rss "$floor_spool")
done
if [ "$have_uucp" = 1 ]; then
  for n in $uucp_jobs; do
    log "timing uustat -a at $n jobs"
    if [ ! -d "$data/spool-$n" ]; then
      mkdir -p "$data/spool-$n"
      "$make_data" spool "$data/spool-$n" "$n"
    fi
    read -r "t[vesk-uu-$n]" "t[uustat-$n]" < <(median_pair run_vesk run_uustat "$n")
    rss[uustat-$n]=$(max_rss uustat -I "$data/uucp-$n/config" -a)
  done
fi

# --- in-process benchmarks ------------------------------------------------

if [ "${IN_PROCESS:-1}" != 0 ]; then
  log "in-process benchmarks (gwt_bench)"
  TMPDIR="$data" "${pin[@]}" "$build/bench/gwt_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$data/gwt_bench.json" \
    --benchmark_out_format=json >"$data/gwt_bench.txt" 2>&1
fi

# --- table -----------------------------------------------------------------

verdict() { awk -v v="$1" -v lim="$2" 'BEGIN{print (v <= lim) ? "met" : "MISSED"}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/b}'; }
ms() { awk -v s="$1" 'BEGIN{printf "%.1f ms", s*1000}'; }
mib() { awk -v k="$1" 'BEGIN{printf "%.1f MiB", k/1024}'; }

echo
echo "Tree: $tree_state; timed: $tools"
echo
echo "Whole programs: median of $runs runs, wall clock, warm page cache${BENCH_USER:+, run as $BENCH_USER}"
echo
printf '| %-38s | %10s | %10s | %7s | %9s | %-6s |\n' measurement program floor ratio goal result
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..40})" "------------" "------------" "---------" "-----------" "--------"
r=$(ratio "${t[nodechk]}" "${t[floor_read]}")
printf '| %-38s | %10s | %10s | %6sx | %9s | %-6s |\n' "nodechk, $addresses lookups, 8 MB index" \
  "$(ms "${t[nodechk]}")" "$(ms "${t[floor_read]}")" "$r" "<= 1.3x" "$(verdict "$r" 1.3)"
for n in $spool_sizes; do
  r=$(ratio "${t[vesk-$n]}" "${t[floor_spool-$n]}")
  goal="-"
  result="-"
  if [ "$n" = 20000 ]; then
    goal="<= 1.5x"
    result=$(verdict "$r" 1.5)
  fi
  printf '| %-38s | %10s | %10s | %6sx | %9s | %-6s |\n' "vesk in, $n jobs" \
    "$(ms "${t[vesk-$n]}")" "$(ms "${t[floor_spool-$n]}")" "$r" "$goal" "$result"
done
g=$(ratio "${t[vesk-20000]}" "${t[vesk-5000]}")
gf=$(ratio "${t[floor_spool-20000]}" "${t[floor_spool-5000]}")
printf '| %-38s | %10s | %10s | %7s | %9s | %-6s |\n' "growth 5,000 -> 20,000 jobs (4x)" \
  "${g}x" "${gf}x" "-" "<= 4.8x" "$(verdict "$g" 4.8)"
g=$(ratio "${t[vesk-50000]}" "${t[vesk-20000]}")
gf=$(ratio "${t[floor_spool-50000]}" "${t[floor_spool-20000]}")
printf '| %-38s | %10s | %10s | %7s | %9s | %-6s |\n' "growth 20,000 -> 50,000 jobs (2.5x)" \
  "${g}x" "${gf}x" "-" "<= 3.0x" "$(verdict "$g" 3.0)"
for n in $spool_sizes; do
  goal="-"
  result="-"
  if [ "$n" = 50000 ]; then
    goal="< 64 MiB"
    result=$(verdict "${rss[vesk-$n]}" 65535)
  fi
  printf '| %-38s | %10s | %10s | %7s | %9s | %-6s |\n' "max RSS, vesk in, $n jobs" \
    "$(mib "${rss[vesk-$n]}")" "$(mib "${rss[floor_spool-$n]}")" "-" "$goal" "$result"
done
printf '| %-38s | %10s | %10s | %7s | %9s | %-6s |\n' "max RSS, nodechk" \
  "$(mib "${rss[nodechk]}")" "-" "-" "-" "-"
if [ "$have_uucp" = 1 ]; then
  echo
  echo "Against Taylor UUCP: time per job (vesk in vs. uustat -a over the same number of jobs)"
  echo
  printf '| %-38s | %10s | %10s | %7s | %9s | %-6s |\n' measurement vesk uustat ratio goal result
  printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..40})" "------------" "------------" "---------" "-----------" "--------"
  for n in $uucp_jobs; do
    pv=$(awk -v s="${t[vesk-uu-$n]}" -v n="$n" 'BEGIN{printf "%.2f", s*1e6/n}')
    pu=$(awk -v s="${t[uustat-$n]}" -v n="$n" 'BEGIN{printf "%.2f", s*1e6/n}')
    r=$(ratio "$pv" "$pu")
    printf '| %-38s | %7s us | %7s us | %6sx | %9s | %-6s |\n' "per job, $n jobs" "$pv" "$pu" "$r" \
      "<= 1.0x" "$(verdict "$r" 1.0)"
  done
  for n in $uucp_jobs; do
    printf '| %-38s | %10s | %10s | %7s | %9s | %-6s |\n' "max RSS, uustat -a, $n jobs" \
      "-" "$(mib "${rss[uustat-$n]}")" "-" "-" "-"
  done
fi
if [ "${IN_PROCESS:-1}" != 0 ]; then
  echo
  echo "In-process (Google Benchmark, median of 5 repetitions; all of it in $data/gwt_bench.txt)"
  echo
  sed -n '/^Benchmark/,/^---/p' "$data/gwt_bench.txt"
  grep '_median ' "$data/gwt_bench.txt"
fi
