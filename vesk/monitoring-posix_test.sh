#!/usr/bin/env bash
# usage: vesk/monitoring-posix_test.sh VESK TESTS_DIR
#
# vesk --check and --metrics read by the real parts of a monitoring setup:
#   - every state's status line through Monitoring::Plugin (Debian's
#     libmonitoring-plugin-perl), by tests/plugin_output_check.pl;
#   - the metrics files through promtool check metrics (package
#     prometheus);
#   - the metrics served by prometheus-node-exporter's textfile collector
#     (tests/textfile_scrape.sh): read without a scrape error, with the
#     figures vesk wrote.
# A part whose tool is not installed is skipped with a note; exit status
# 77 (skipped) when all are, 1 when anything failed, else 0.
set -u
vesk=$1
tests=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-monitoring.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
ran=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
skip() { echo "skipped: $*" >&2; }

# A spool with an inbound job of two hours and an outbound one of half an
# hour, each with its data file; a second one whose inbound data file is
# missing.
now=$(date +%s)
in_queued=$((now - 7230))
out_queued=$((now - 1830))
spool=$work/spool
mkdir -p "$spool"
printf 'C rnews\nF D.feedsitN0001\n' >"$spool/0N0001.X"
printf '12345' >"$spool/0N0001.D"
printf 'C rmail joe\nF D.oursitA0001\n' >"$spool/0A0001.XQT"
printf 'abc' >"$spool/0A0001.DAT"
touch -d "@$in_queued" "$spool/0N0001.X"
touch -d "@$out_queued" "$spool/0A0001.XQT"
missing=$work/missing
mkdir -p "$missing"
cp -p "$spool/0N0001.X" "$missing/"
empty=$work/empty
mkdir -p "$empty"
export MYFEED=feedsite MYSITE=oursite

# --- the status line of every state, as Monitoring::Plugin reads it -------

# check_state NAME STATUS DIR EXPECTED [ARG...]: runs vesk --check ARG...
# in DIR, wants STATUS, and the figures as the library parses them
# ("label value unit warn crit min max state", ages as N) to be EXPECTED.
check_state() {
  local name=$1 want=$2 dir=$3 expected=$4 status=0 figures
  shift 4
  (cd "$dir" && "$vesk" --check "$@") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$want" ] || fail "$name: status $status, not $want: $(cat "$work/out")"
  [ -s "$work/err" ] && fail "$name: wrote to stderr: $(cat "$work/err")"
  figures=$(perl "$tests/plugin_output_check.pl" "$status" "$work/out") || {
    [ $? = 77 ] && return 77
    fail "$name: Monitoring::Plugin does not take: $(cat "$work/out")"
    return 0
  }
  figures=$(printf '%s\n' "$figures" | awk '$1 ~ /_oldest$/ { $2 = "N" } { print }')
  [ "$figures" = "$expected" ] ||
    fail "$name: the library reads
$figures
not
$expected
from $(cat "$work/out")"
}

figures() {  # DIRECTION JOBS BYTES WARN CRIT OLDEST_STATE MISSING
  printf '%s_jobs %s - - - 0 - OK\n%s_bytes %s B - - 0 - OK\n%s_oldest N s %s %s 0 - %s\n%s_missing %s - - - 0 - OK' \
    "$1" "$2" "$1" "$3" "$1" "$4" "$5" "$6" "$1" "$7"
}

perl_part() {
  check_state OK 0 "$spool" "$(figures in 1 5 43200 86400 OK 0)
$(figures out 1 3 43200 86400 OK 0)" || return 77
  check_state WARNING 1 "$spool" "$(figures in 1 5 3600 86400 WARNING 0)
$(figures out 1 3 3600 86400 OK 0)" -w 1
  check_state CRITICAL 2 "$spool" "$(figures in 1 5 43200 3600 CRITICAL 0)" -c 1 in
  check_state "WARNING (missing data file)" 1 "$missing" "$(figures in 1 0 43200 86400 OK 1)" in
  check_state "OK (empty spool)" 0 "$empty" "$(figures out 0 0 43200 86400 OK 0)" out
  check_state UNKNOWN 3 "$spool" "" inn
  check_state "UNKNOWN (bad option)" 3 "$spool" "" -w 1 --bogus
}

# --- the metrics files, through promtool and node_exporter -----------------

# The exporter serves one spool's file (two files with the same samples
# would collide); promtool checks the empty spool's file as well, which has
# no timestamp.
textfiles=$work/textfiles
mkdir -p "$textfiles"
(cd "$spool" && "$vesk" --metrics "$textfiles/vesk.prom") || fail "--metrics: status $?"
(cd "$empty" && "$vesk" --metrics "$work/empty.prom" in) || fail "--metrics (empty): status $?"
grep -q timestamp "$work/empty.prom" && fail "a timestamp for a spool where no job waits"

promtool_part() {
  command -v promtool >/dev/null || return 77
  local file
  for file in "$textfiles/vesk.prom" "$work/empty.prom"; do
    promtool check metrics <"$file" >"$work/promtool" 2>&1 ||
      fail "promtool check metrics refuses $(basename "$file"): $(cat "$work/promtool")"
  done
}

node_exporter_part() {
  local status=0 want got
  "$tests/textfile_scrape.sh" "$textfiles" "$work/scraped" || status=$?
  [ "$status" = 77 ] && return 77
  [ "$status" = 0 ] || {
    fail "node_exporter did not read the files (status $status)"
    return 0
  }
  # The samples as the exporter serves them, values as numbers (it writes
  # large ones with an exponent).
  got=$(awk '/^gateway_spool_/ { printf "%s %d\n", $1, $2 }' "$work/scraped" | sort)
  want=$(sort <<EOF2
gateway_spool_bytes{direction="in"} 5
gateway_spool_bytes{direction="out"} 3
gateway_spool_jobs{direction="in"} 1
gateway_spool_jobs{direction="out"} 1
gateway_spool_missing_data_files{direction="in"} 0
gateway_spool_missing_data_files{direction="out"} 0
gateway_spool_oldest_job_timestamp_seconds{direction="in"} $in_queued
gateway_spool_oldest_job_timestamp_seconds{direction="out"} $out_queued
EOF2
)
  [ "$got" = "$want" ] || fail "node_exporter serves
$got
not
$want"
}

for part in perl_part promtool_part node_exporter_part; do
  status=0
  "$part" || status=$?
  if [ "$status" = 77 ]; then
    skip "$part: its tool is not installed"
  else
    ran=1
  fi
done
[ "$failed" = 0 ] || exit 1
[ "$ran" = 1 ] || exit 77
echo "vesk --check and --metrics: read as the monitoring tools read them"
