#!/bin/sh
# usage: fuzz/run.sh [SECONDS]
#
# Builds the fuzz preset (clang, libFuzzer, ASan and UBSan) and runs every
# fuzz target for SECONDS (default $FUZZ_SECONDS, else 30), all at once.
# Each target starts from a scratch copy of its seed corpus in
# fuzz/corpus/NAME, so the seeds in the tree are never written to.  What a
# target finds (crash-*, timeout-*, oom-*, leak-*) is kept in
# build/fuzz/findings/NAME_fuzz/; the run fails when any target finds
# something or does not run to its end.
set -eu

cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-30}}
case $seconds in
  '' | *[!0-9]*) echo "usage: fuzz/run.sh [SECONDS]" >&2; exit 2 ;;
esac

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# NAME:MAX_LEN, the longest input worth trying for each target: several
# 2048-byte index blocks, names of 300 characters, several 255-character
# execute file pieces, a nodelist of a few dozen lines (and a diff, or the
# cut of nodeinfo's two pieces).
targets="fido_addr:256 nlx_scan:8192 munger:1024 exec_reader:2048 dos_name:600 nodelist:4096 nodediff:4096 nodeinfo:4096"

bin=build/fuzz/fuzz
findings=$(pwd)/build/fuzz/findings
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gwt-fuzz.XXXXXX")
scratch=$(cd "$scratch" && pwd)  # absolute: exec_reader_fuzz changes directory
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

echo "fuzzing for $seconds seconds: $targets"
for entry in $targets; do
  name=${entry%%:*}
  max_len=${entry#*:}
  target=${name}_fuzz
  work=$scratch/$target
  mkdir -p "$work/corpus"
  cp fuzz/corpus/"$name"/* "$work/corpus/"
  rm -rf "${findings:?}/$target"
  mkdir -p "$findings/$target"
  dict=
  if [ -f "fuzz/$name.dict" ]; then
    dict=-dict=$(pwd)/fuzz/$name.dict
  fi
  (
    status=0
    # TMPDIR: exec_reader_fuzz's private directory goes with the scratch.
    TMPDIR=$work "$bin/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$findings/$target/" ${dict:+"$dict"} \
      "$work/corpus" >"$work/log" 2>&1 || status=$?
    echo "$status" >"$work/status"
  ) &
done
wait

failed=0
for entry in $targets; do
  target=${entry%%:*}_fuzz
  work=$scratch/$target
  status=$(cat "$work/status" 2>/dev/null || echo "?")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  cov=$(grep -E '^#[0-9]+.*cov: ' "$work/log" | tail -n 1 | sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\) corp: \([^ ]*\).*/cov \1, ft \2, corpus \3/p')
  found=$(ls "$findings/$target")
  if [ "$status" = 0 ] && [ -z "$found" ]; then
    echo "$target: ok, ${execs:-?} runs, ${cov:-no coverage line}"
  else
    failed=1
    echo "$target: FAILED (exit status $status) after ${execs:-?} runs" >&2
    for f in $found; do
      echo "  finding: $findings/$target/$f" >&2
    done
    report=$(grep -E -A 30 'fuzz property failed|ERROR: |runtime error' "$work/log" | head -n 60)
    if [ -n "$report" ]; then
      echo "$report" >&2
    else
      tail -n 30 "$work/log" >&2
    fi
  fi
done
exit "$failed"
