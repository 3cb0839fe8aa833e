# bench/lib.sh - what the benchmark scripts share; they source it.
#
#   bench_scratch SCRIPT DEFAULT MARK
#       sets data to $BENCH_DATA, or DEFAULT, as an absolute path, and
#       exits when it lies in the source tree outside build/, or is a
#       directory holding files without MARK in it: the script empties it,
#       so it must be one the script made (and marked) or an empty or
#       missing one.  SCRIPT names the script in the messages.
#   log TEXT...          a progress line on standard error
#   median NUMBER...     their median
#   verdict VALUE LIMIT  "met" when VALUE <= LIMIT, else "MISSED"

bench_scratch() {
  local script=$1 mark=$3
  data=${BENCH_DATA:-$2}
  case "$data" in
    /*) ;;
    *) data="$PWD/$data" ;;
  esac
  case "$data/" in
    "$repo"/build/*) ;;
    "$repo"/*)
      echo "$script: BENCH_DATA must lie under build/ or outside the source tree" >&2
      exit 1
      ;;
  esac
  if [ -d "$data" ] && [ ! -e "$data/$mark" ] && [ -n "$(ls -A "$data")" ]; then
    echo "$script: $data is not empty and not a scratch directory of this script" >&2
    exit 1
  fi
}

log() { printf '== %s\n' "$*" >&2; }

median() {
  printf '%s\n' "$@" | sort -g | awk '{t[NR]=$1} END{print (NR%2) ? t[(NR+1)/2] : (t[NR/2]+t[NR/2+1])/2}'
}

verdict() { awk -v v="$1" -v lim="$2" 'BEGIN{print (v <= lim) ? "met" : "MISSED"}'; }
