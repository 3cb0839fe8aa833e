#!/usr/bin/env bash
# bench/run.sh - time nodechk and vesk against floors and against Taylor UUCP.
#
# usage: bench/run.sh
#
# Builds the Release tree (preset "bench", build/bench), writes the indexes
# and the spools into a scratch directory, and times whole runs of the
# programs, each against a floor measured in the same run:
#
#   nodechk  100 absent addresses of the last zone of a 4-million-word
#            (8 MB) index, so every lookup reads the whole file; floor:
#            floor_read, the same file read 100 times in 64 KiB reads.
#   nodechk  one absent address of the last zone of a 60,000-node index
#            (124 KB), one process per lookup as a batch file runs it;
#            floor: floor_lookup, a C program that opens that index, reads
#            it once in 64 KiB reads and writes one line.
#   vesk in  spools of 5,000, 20,000 and 300,000 inbound jobs; floor:
#            floor_spool, which reads the directory, then per job makes
#            the system calls vesk makes (open, fstat, flock, one read of
#            up to 4 KiB, close, stat of the data file), and prints a row,
#            in 512-byte blocks as vesk does.  Peak memory of vesk at each
#            size.
#   vesk --summary in, and vesk --json in, --older-than 0 in (which
#            keeps every job), against vesk in at 300,000 jobs.
#   vesk --check and vesk --metrics FILE (both directions), against
#            vesk --summary over the same spool of 20,000 jobs.
#   uustat   Taylor UUCP's "uustat -a" over jobs queued with "uux -r" in a
#            private configuration, against vesk at the same size.
#
# Then it runs the in-process benchmarks (gwt_bench, 5 repetitions) and
# prints the tables.
# Each measurement is ROUNDS rounds of one hyperfine call over the program
# and its floor (warm-up runs, then a few runs of each); the tables give the
# median over the rounds of the median wall times and of their ratios, with
# the files in the page cache, every run pinned to one CPU.
#
# Environment:
#   RUNS=N           runs per round, scaled per measurement (default 10:
#                    6 for the 100 lookups, 200 for one lookup, 12, 5
#                    and 3 for the spools)
#   ROUNDS=N         rounds per measurement (default 5)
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
. "$repo/bench/lib.sh"
bench_scratch run.sh "$repo/build/bench-data" .gwt-bench-data
cd "$repo"
build="$repo/build/bench"
runs=${RUNS:-10}
rounds=${ROUNDS:-5}
spool_sizes="5000 20000 300000"
big_spool=300000
uucp_jobs=${UUCP_JOBS-5000 20000}
index_words=4000000
addresses=100
# About 60,000 nodes in six zones.
small_index_words=62000

# Installs Debian packages if they are missing.  Another process may hold
# the dpkg lock for a while, so a failed install is tried again.
ensure_packages() {
  local try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    if tools/ensure-deps.sh "$@" >&2; then
      return 0
    fi
    log "package install failed (try $try), retrying in 15 s"
    sleep 15
  done
  return 1
}

ensure_packages cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev time hyperfine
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
cmake --build --preset bench --target nodechk vesk make_bench_data floor_read floor_lookup floor_spool gwt_bench \
  >/dev/null
tools=${TOOLS:-$build}
nodechk="$tools/nodechk/nodechk"
vesk="$tools/vesk/vesk"
make_data="$build/bench/make_bench_data"
floor_read="$build/bench/floor_read"
floor_lookup="$build/bench/floor_lookup"
floor_spool="$build/bench/floor_spool"

# --- data -------------------------------------------------------------

rm -rf "$data"
mkdir -p "$data/index"
touch "$data/.gwt-bench-data"
log "writing the index ($index_words words) and $addresses addresses"
"$make_data" index "$data/index/NODELIST.NLX" "$index_words" "$addresses" >"$data/addresses"
mapfile -t address_list <"$data/addresses"
mkdir -p "$data/small"
log "writing the small index ($small_index_words words)"
small_address=$("$make_data" index "$data/small/NODELIST.NLX" "$small_index_words" 1)

for n in $spool_sizes; do
  log "writing the spool of $n jobs"
  mkdir -p "$data/spool-$n"
  "$make_data" spool "$data/spool-$n" "$n"
done

# A private Taylor UUCP: its own configuration, spool, locks and logs, all
# in one scratch directory; "uux -r" queues without calling anyone.  uux
# and uustat run as the user uucp, who must be able to enter that
# directory: where a directory above the scratch directory keeps others
# out (mode 0700, as a home directory often is), the UUCP trees go into a
# directory of their own under /tmp instead, removed at the end.
uucp_root="$data"
if [ "$have_uucp" = 1 ] && [ "$(id -u)" = 0 ] &&
  ! setpriv --reuid="$(id -u uucp)" --regid="$(id -g uucp)" --clear-groups test -x "$data"; then
  uucp_root=$(mktemp -d /tmp/gwt-bench-uucp.XXXXXX)
  chmod 755 "$uucp_root"
  trap 'rm -rf "$uucp_root"' EXIT
  log "uucp cannot enter $data: its UUCP trees go into $uucp_root"
fi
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
  # uux runs from the UUCP tree, which uucp can enter, whatever the
  # current directory is.
  # shellcheck disable=SC2016 # $0 is expanded by the inner sh
  if ! (cd "$dir" && seq 1 "$jobs" | xargs -P "$(nproc)" -n 1 sh -c \
    'uux -I "$0/config" -r -p "feedsite!rnews" <"$0/batch"' "$dir"); then
    echo "run.sh: uux could not queue the jobs in $dir (its messages are above)" >&2
    exit 1
  fi
}

if [ "$have_uucp" = 1 ]; then
  for n in $uucp_jobs; do
    log "queueing $n jobs with uux -r"
    start=$EPOCHREALTIME
    make_uucp "$uucp_root/uucp-$n" "$n"
    queued=$(uustat -I "$uucp_root/uucp-$n/config" -a | wc -l)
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
status=0
out=$(cd "$data/small" && setsid -w "$nodechk" "$small_address") || status=$?
if [ "$status" != 2 ] || [ "$(printf '%s' "$out" | grep -c 'does not exist\.')" != 1 ]; then
  echo "run.sh: nodechk did not answer $small_address as absent in the small index (status $status)" >&2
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
line=$(cd "$data/spool-20000" && MYFEED=feedsite MYSITE=oursite "$vesk" --check || true)
case "$line" in
  "VESK WARNING - in: 20000 jobs, "*" in_jobs=20000;;;0 "*" in_missing=2000;;;0 "*) ;;
  *)
    echo "run.sh: vesk --check says, for 20,000 jobs, one in ten missing: $line" >&2
    exit 1
    ;;
esac
log "checks passed: nodechk misses all $addresses addresses; vesk lists every job, one in ten missing"

# --- timing -------------------------------------------------------------

# Every timed run is pinned to one CPU (taskset around hyperfine, whose
# children inherit the CPU), and runs in a session of its own (setsid):
# without a controlling terminal nodechk writes its verdicts to standard
# output, which hyperfine sends to /dev/null.
cpu=${BENCH_CPU-$(($(nproc) - 1))}
prefix=(setsid -w)
if [ -n "$cpu" ]; then
  prefix+=(taskset -c "$cpu")
fi
if [ -n "${BENCH_USER:-}" ]; then
  prefix+=(setpriv --reuid="$(id -u "$BENCH_USER")" --regid="$(id -g "$BENCH_USER")" --clear-groups)
fi
hf="$data/hyperfine"
mkdir -p "$hf"
chmod 1777 "$hf"  # hyperfine may run as BENCH_USER

# Times a program against its floor: ROUNDS rounds, each one hyperfine call
# over the two commands (warm-up runs, then RUNS_PER_ROUND runs of the
# first, then of the second), so that a slow spell of the machine hits both
# alike.  t[NAME] and f[NAME] are the medians over the rounds of each
# round's median wall time, r[NAME] the median of the rounds' ratios.
declare -A t f r
bench_pair() {
  local name=$1 dir=$2 runs_per_round=$3 first=$4 second=$5 round csv
  local a=() b=() q=()
  log "timing $name: $rounds rounds of $runs_per_round runs each"
  for ((round = 0; round < rounds; ++round)); do
    csv="$hf/$name-$round.csv"
    (cd "$dir" && "${prefix[@]}" hyperfine -N -i --style none --warmup 3 --runs "$runs_per_round" \
      --export-csv "$csv" "$first" "$second") >/dev/null
    a+=("$(awk -F, 'NR == 2 { print $4 }' "$csv")")
    b+=("$(awk -F, 'NR == 3 { print $4 }' "$csv")")
    q+=("$(awk -v x="${a[-1]}" -v y="${b[-1]}" 'BEGIN { printf "%.6f", x / y }')")
  done
  t[$name]=$(median "${a[@]}")
  f[$name]=$(median "${b[@]}")
  r[$name]=$(median "${q[@]}")
}


# Peak resident set size of one run, in KiB.  time(1) puts a line about a
# non-zero exit status before it.
max_rss() {
  /usr/bin/time -f '%M' -o "$data/rss" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$data/rss"
}

export MYFEED=feedsite MYSITE=oursite
declare -A rss
bench_pair nodechk-100 "$data/index" "$((runs / 2 + 1))" "$nodechk ${address_list[*]}" \
  "$floor_read NODELIST.NLX $addresses"
rss[nodechk]=$(cd "$data/index" && max_rss setsid -w "$nodechk" "${address_list[@]}")
bench_pair nodechk-1 "$data/small" "$((runs * 20))" "$nodechk $small_address" \
  "$floor_lookup $small_address"
for n in $spool_sizes; do
  bench_pair "vesk-$n" "$data/spool-$n" "$(((runs * 5000 + n - 1) / n + 2))" "$vesk in" "$floor_spool"
  rss[vesk-$n]=$(cd "$data/spool-$n" && max_rss "$vesk" in)
  rss[floor_spool-$n]=$(cd "$data/spool-$n" && max_rss "$floor_spool")
done
# The options, against the plain listing of the same spool.
big_runs=$(((runs * 5000 + big_spool - 1) / big_spool + 2))
bench_pair summary "$data/spool-$big_spool" "$big_runs" "$vesk --summary in" "$vesk in"
bench_pair summary-both "$data/spool-$big_spool" "$big_runs" "$vesk --summary" "$vesk in"
bench_pair json "$data/spool-$big_spool" "$big_runs" "$vesk --json in" "$vesk in"
bench_pair older-than "$data/spool-$big_spool" "$big_runs" "$vesk --older-than 0 in" "$vesk in"
# The monitoring options, against the summary they are made from.
mon_runs=$(((runs * 5000 + 19999) / 20000 + 2))
mkdir -p "$data/metrics"
chmod 1777 "$data/metrics"  # vesk may run as BENCH_USER
bench_pair check "$data/spool-20000" "$mon_runs" "$vesk --check" "$vesk --summary"
bench_pair metrics "$data/spool-20000" "$mon_runs" "$vesk --metrics $data/metrics/vesk.prom" \
  "$vesk --summary"
rss[summary]=$(cd "$data/spool-$big_spool" && max_rss "$vesk" --summary)
rss[json]=$(cd "$data/spool-$big_spool" && max_rss "$vesk" --json in)
if [ "$have_uucp" = 1 ]; then
  for n in $uucp_jobs; do
    bench_pair "uustat-$n" "$data/spool-$n" "$(((runs * 5000 + n - 1) / n + 2))" "$vesk in" \
      "uustat -I $uucp_root/uucp-$n/config -a"
    rss[uustat-$n]=$(max_rss uustat -I "$uucp_root/uucp-$n/config" -a)
  done
fi

# --- in-process benchmarks ------------------------------------------------

if [ "${IN_PROCESS:-1}" != 0 ]; then
  log "in-process benchmarks (gwt_bench)"
  TMPDIR="$data" ${cpu:+taskset -c "$cpu"} "$build/bench/gwt_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$data/gwt_bench.json" \
    --benchmark_out_format=json >"$data/gwt_bench.txt" 2>&1
fi

# --- table -----------------------------------------------------------------

fmt2() { awk -v a="$1" 'BEGIN{printf "%.2f", a}'; }
ms() { awk -v s="$1" 'BEGIN{ if (s < 0.01) printf "%.3f ms", s*1000; else printf "%.1f ms", s*1000 }'; }
mib() { awk -v k="$1" 'BEGIN{printf "%.1f MiB", k/1024}'; }
row() { printf '| %-42s | %10s | %10s | %7s | %9s | %-6s |\n' "$@"; }
rule() { printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..44})" "------------" "------------" "---------" "-----------" "--------"; }

echo
echo "Tree: $tree_state; timed: $tools"
echo
echo "Whole programs: $rounds rounds, median wall clock, warm page cache, pinned to CPU ${cpu:-none}${BENCH_USER:+, run as $BENCH_USER}"
echo
row measurement program floor ratio goal result
rule
q=$(fmt2 "${r[nodechk-100]}")
row "nodechk, $addresses lookups, 8 MB index" "$(ms "${t[nodechk-100]}")" "$(ms "${f[nodechk-100]}")" \
  "${q}x" "<= 1.2x" "$(verdict "$q" 1.2)"
q=$(fmt2 "${r[nodechk-1]}")
row "nodechk, one lookup, 60,000-node index" "$(ms "${t[nodechk-1]}")" "$(ms "${f[nodechk-1]}")" \
  "${q}x" "<= 1.3x" "$(verdict "$q" 1.3)"
for n in $spool_sizes; do
  q=$(fmt2 "${r[vesk-$n]}")
  goal="-"
  result="-"
  if [ "$n" = 20000 ] || [ "$n" = "$big_spool" ]; then
    goal="<= 1.10x"
    result=$(verdict "$q" 1.10)
  fi
  row "vesk in, $n jobs" "$(ms "${t[vesk-$n]}")" "$(ms "${f[vesk-$n]}")" "${q}x" "$goal" "$result"
done
g=$(fmt2 "$(awk -v a="${r[vesk-20000]}" -v b="${r[vesk-5000]}" 'BEGIN{print a/b}')")
row "ratio at 20,000 over ratio at 5,000 jobs" "-" "-" "${g}x" "<= 1.1x" "$(verdict "$g" 1.1)"
for n in $spool_sizes; do
  goal="-"
  result="-"
  if [ "$n" = "$big_spool" ]; then
    goal="<= 30 MiB"
    result=$(verdict "${rss[vesk-$n]}" 30720)
  fi
  row "max RSS, vesk in, $n jobs" "$(mib "${rss[vesk-$n]}")" "$(mib "${rss[floor_spool-$n]}")" "-" \
    "$goal" "$result"
done
row "max RSS, nodechk, $addresses lookups" "$(mib "${rss[nodechk]}")" "-" "-" "-" "-"
echo
echo "The options at $big_spool jobs, each against vesk in over the same spool in one hyperfine call"
echo
row measurement option "vesk in" ratio goal result
rule
q=$(fmt2 "${r[summary]}")
row "vesk --summary in" "$(ms "${t[summary]}")" "$(ms "${f[summary]}")" "${q}x" "<= 1.00x" "$(verdict "$q" 1.00)"
q=$(fmt2 "${r[summary-both]}")
row "vesk --summary (both directions)" "$(ms "${t[summary-both]}")" "$(ms "${f[summary-both]}")" "${q}x" "-" "-"
q=$(fmt2 "${r[json]}")
row "vesk --json in" "$(ms "${t[json]}")" "$(ms "${f[json]}")" "${q}x" "-" "-"
q=$(fmt2 "${r[older-than]}")
row "vesk --older-than 0 in (keeps every job)" "$(ms "${t[older-than]}")" "$(ms "${f[older-than]}")" "${q}x" "-" "-"
row "max RSS, vesk --summary" "$(mib "${rss[summary]}")" "-" "-" "-" "-"
row "max RSS, vesk --json in" "$(mib "${rss[json]}")" "-" "-" "-" "-"
echo
echo "The monitoring options at 20,000 jobs, each against vesk --summary (both directions) in one hyperfine call"
echo
row measurement option "--summary" ratio goal result
rule
q=$(fmt2 "${r[check]}")
row "vesk --check" "$(ms "${t[check]}")" "$(ms "${f[check]}")" "${q}x" "<= 1.05x" "$(verdict "$q" 1.05)"
q=$(fmt2 "${r[metrics]}")
row "vesk --metrics FILE" "$(ms "${t[metrics]}")" "$(ms "${f[metrics]}")" "${q}x" "-" "-"
if [ "$have_uucp" = 1 ]; then
  echo
  echo "Against Taylor UUCP: vesk in against uustat -a over the same number of jobs"
  echo
  row measurement vesk uustat ratio goal result
  rule
  for n in $uucp_jobs; do
    q=$(fmt2 "${r[uustat-$n]}")
    row "$n jobs" "$(ms "${t[uustat-$n]}")" "$(ms "${f[uustat-$n]}")" "${q}x" "<= 1.0x" "$(verdict "$q" 1.0)"
  done
  for n in $uucp_jobs; do
    row "max RSS, uustat -a, $n jobs" "-" "$(mib "${rss[uustat-$n]}")" "-" "-" "-"
  done
fi
if [ "${IN_PROCESS:-1}" != 0 ]; then
  echo
  echo "In-process (Google Benchmark, median of 5 repetitions; all of it in $data/gwt_bench.txt)"
  echo
  sed -n '/^Benchmark/,/^---/p' "$data/gwt_bench.txt"
  grep '_median ' "$data/gwt_bench.txt"
fi
