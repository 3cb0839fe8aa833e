#!/bin/sh
# Runs the four tools on the sample gateway kept in samples/gateway, in a
# scratch copy under the build directory, and says what each step does.
set -eu
build=${1:-build/default}
bin=$(cd "$build" && pwd)
work="$bin/demo-gateway"
rm -rf "$work"
mkdir -p "$work"
cp -R samples/gateway/. "$work/"
cd "$work"

step() { printf '\n== %s\n$ %s\n' "$1" "$2"; }

step "Compile the sample nodelist into the index nodechk reads" \
     "mknlx NODELIST.TXT"
"$bin/mknlx/mknlx" NODELIST.TXT
"$bin/mknlx/mknlx" --list | sed 's/^/    /'

step "Ask nodechk about listed and unlisted addresses (its verdicts go to the terminal)" \
     "nodechk 1:102/101 2:2448/1.5@fidonet 102/103 3:633/384 1:102/999 4:1/1"
status=0
"$bin/nodechk/nodechk" 1:102/101 2:2448/1.5@fidonet 102/103 3:633/384 1:102/999 4:1/1 || status=$?
echo "(exit status $status: 2 means at least one address is not listed)"

step "Ask nodeinfo who a node is and how mail reaches it: entry, internet addresses, route" \
     "nodeinfo -l NODELIST.TXT 1:102/101 2:2448/2.1"
"$bin/nodeinfo/nodeinfo" -l NODELIST.TXT 1:102/101 2:2448/2.1

step "The same as JSON for scripts, a pattern for a whole net, and an unlisted node" \
     "nodeinfo -l NODELIST.TXT --json 2:2448/* 1:102/999"
status=0
"$bin/nodeinfo/nodeinfo" -l NODELIST.TXT --json '2:2448/*' 1:102/999 || status=$?
echo "(exit status $status: 2 means something asked for is not listed)"

step "Two networks, each with its list: the domain says which network's node is meant" \
     "nodeinfo -l NODELIST.TXT -l TINYNET.TXT 1:102/101@tinynet 1:102/102@tinynet"
"$bin/nodeinfo/nodeinfo" -l NODELIST.TXT -l TINYNET.TXT 1:102/101@tinynet 1:102/102@tinynet

step "binkd's node lines for both networks, for an include in binkd.conf" \
     "nodeinfo --binkd -l NODELIST.TXT -l TINYNET.TXT"
"$bin/nodeinfo/nodeinfo" --binkd -l NODELIST.TXT -l TINYNET.TXT

cd spool
# Git keeps no modification times, and a job's time is its execute file's:
# the sample jobs are dated here, relative to now.
touch -d '10 minutes ago' 2A1B2.X
touch -d '2 hours ago' 0N0001.X
touch -d '30 hours ago' 0N0003.X
touch -d '5 hours ago' 0B0002.XQT
touch -d '3 days ago' 0A0001.XQT

step "List the inbound spool: jobs from our feed (one data file is missing)" \
     "MYFEED=feedsite MYSITE=oursite vesk in"
MYFEED=feedsite MYSITE=oursite "$bin/vesk/vesk" in

step "List the outbound spool: jobs waiting for our feed" \
     "vesk out feedsite oursite"
"$bin/vesk/vesk" out feedsite oursite

export MYFEED=feedsite MYSITE=oursite
step "Is mail moving? Jobs, bytes and the oldest job of each direction" \
     "vesk --summary"
"$bin/vesk/vesk" --summary

step "The monitoring check: jobs queued more than 24 hours ago" \
     "vesk --summary --older-than 24"
status=0
"$bin/vesk/vesk" --summary --older-than 24 || status=$?
echo "(exit status $status: 2 means at least one job is that old)"

step "The inbound jobs for a script: one JSON object a line" \
     "vesk --json in"
"$bin/vesk/vesk" --json in
printf '\nThe sample gateway is in %s; nothing in it was changed by the listings.\n' "$work"
