#!/usr/bin/env bash
# usage: tests/textfile_scrape.sh DIR OUT
#
# Serves the *.prom files of DIR through Debian's prometheus-node-exporter,
# with its textfile collector alone, on a free port of the loopback
# interface, scrapes it once into OUT and stops it.  Exit status 0 when
# the scrape came back with node_textfile_scrape_error 0 (every file read
# and parsed), 1 otherwise (the exporter's log on stderr), 77 when the
# exporter is not installed (the caller's test is then skipped).
# The exporter is stopped on every way out of this script, and runs under
# a time limit of its own should this script be killed outright.
set -u
dir=$1
out=$2
exporter=$(command -v prometheus-node-exporter || command -v node_exporter) || {
  echo "prometheus-node-exporter is not installed" >&2
  exit 77
}
work=$(mktemp -d "${TMPDIR:-/tmp}/textfile-scrape.XXXXXX") || exit 1
pid=
# shellcheck disable=SC2317 # called by the trap
finish() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

# One GET over bash's own TCP connection, in a subshell of its own; the
# body after the headers.
scrape() {
  (
    exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf 'GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    sed '1,/^\r\{0,1\}$/d' <&3 >"$out"
  ) && [ -s "$out" ]
}

# A port is free when nothing answers on it; the exporter ends at once
# when another program took it in between, and the next one is tried.
for _ in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 40000))
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    continue
  fi
  timeout 60 "$exporter" --collector.disable-defaults --collector.textfile \
    --collector.textfile.directory="$dir" --web.listen-address="127.0.0.1:$port" \
    >"$work/log" 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    if scrape "$port" 2>/dev/null; then
      if grep -qx 'node_textfile_scrape_error 0' "$out"; then
        exit 0
      fi
      echo "the textfile collector failed:" >&2
      grep '^node_textfile' "$out" >&2
      cat "$work/log" >&2
      exit 1
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
done
echo "prometheus-node-exporter did not answer:" >&2
cat "$work/log" >&2
exit 1
