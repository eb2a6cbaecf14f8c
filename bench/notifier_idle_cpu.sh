#!/usr/bin/env bash
# Benchmark: the CPU time knot --notify uses between notifications, over a minute (by default)
# after its day's list went out, with dunst on a session bus of its own under Xvfb.
# Goal: under 0.01 % of one core: between notifications it sleeps until the next is due, a file
# it reads changes or a minute has passed, and never polls faster.
# Usage: bash bench/notifier_idle_cpu.sh build/program [seconds]
set -uo pipefail

SECONDS_MEASURED=${2:-60}
# shellcheck source=../tests/smoke/smoke_lib.sh
. "$(dirname "$0")/../tests/smoke/smoke_lib.sh" notifier-idle-cpu-bench "$1" "$(mktemp -d)"
require_tools dunst dbus-daemon
copy_program
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_xvfb
cat > "$WORK/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$WORK</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
printf '#!/bin/sh\ntouch "%s/received"\n' "$WORK" > "$WORK/received.sh"
chmod +x "$WORK/received.sh"
printf '[global]\n    monitor = 0\n[knot]\n    appname = knot\n    script = %s/received.sh\n' "$WORK" > "$WORK/dunstrc"
dbus-daemon --config-file="$WORK/bus.conf" --nofork --print-address=3 3>"$WORK/bus.address" 2>"$WORK/bus.log" &
BUS_PID=$!
wait_until 50 test -s "$WORK/bus.address" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")
dunst -config "$WORK/dunstrc" >"$WORK/dunst.log" 2>&1 &
DUNST_PID=$!
trap 'kill $DUNST_PID $BUS_PID 2>/dev/null; cleanup' EXIT
(cd "$WORK/program" && exec ./knot --notify) >"$WORK/knot.out" 2>"$WORK/knot.err" &
KNOT_PID=$!
# The day's list is out once dunst ran its script for it.
wait_until 100 test -f "$WORK/received" ||
    fail "no notification came from knot --notify: $(cat "$WORK/dunst.log" "$WORK/knot.err")"
sleep 1

before=$(cpu_ns)
sleep "$SECONDS_MEASURED"
after=$(cpu_ns)
kill -0 "$KNOT_PID" 2>/dev/null || fail "knot --notify ended while it was measured"
used_us=$(((after - before) / 1000))
percent=$(awk -v us="$used_us" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.4f", us / (s * 10000) }')
echo "knot --notify idle: ${used_us} us of CPU in ${SECONDS_MEASURED} s = ${percent} % of one core (goal: under 0.01 %)"
rm -rf "$ARTIFACTS"
