#!/usr/bin/env bash
# Benchmark: the CPU time knot uses while the mouse rests on the print button with its tip up,
# over the first 10 s after the tip came and over the 10 s after those.
# Goal: under 0.5 % of one core in the first period (idle calls at their full pace of 20 a second
# for the first 5 s without input) and under 0.1 % in the second (the pauses grown to 1 s):
# the tips poll from idle processing without a busy loop, and an idle program sleeps.
# Usage: bash bench/idle_cpu.sh build/program [seconds per period]
set -uo pipefail

SECONDS_MEASURED=${2:-10}
# shellcheck source=../tests/smoke/smoke_lib.sh
. "$(dirname "$0")/../tests/smoke/smoke_lib.sh" idle-cpu-bench "$1" "$(mktemp -d)"
copy_program
start_xvfb

start_knot
xdotool windowfocus --sync "$MAIN" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool mousemove $((X + 60)) $((Y + 34))
sleep 0.2
xdotool mousemove $((X + 99)) $((Y + 34))
find_window "Print Today's List" 30 >/dev/null || fail "no tip window came up over the print button"

measure() {
    local before after used_us percent
    before=$(cpu_ns)
    sleep "$SECONDS_MEASURED"
    after=$(cpu_ns)
    find_window "Print Today's List" 1 >/dev/null || fail "the tip went away while it was measured"
    used_us=$(((after - before) / 1000))
    percent=$(awk -v us="$used_us" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.3f", us / (s * 10000) }')
    echo "idle cpu with the tip up, $1: ${used_us} us of CPU in ${SECONDS_MEASURED} s = ${percent} % of one core (goal: under $2 %)"
}
measure "first ${SECONDS_MEASURED} s" 0.5
measure "next ${SECONDS_MEASURED} s" 0.1
exit_by_file_menu "$MAIN"
rm -rf "$ARTIFACTS"
