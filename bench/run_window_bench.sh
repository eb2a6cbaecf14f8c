#!/usr/bin/env bash
# Time from starting knot until its first list is built and on the screen, with 10,000 mixed
# events: the main window appears once its first list is built, or, when more occurrences fall in
# the window than the list holds, the build ends with the "Oh Knot!" message (997 events) before
# the window shows. Goal: under 0.3 s. Runs under Xvfb; prints the best and the median of five
# starts.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${1:-10000}
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
cmake --build "$BUILD_DIR" -j 8 --target knot knot_app_files bench_list_bench >/dev/null || exit 1

# shellcheck source=../tests/smoke/smoke_lib.sh
. tests/smoke/smoke_lib.sh window-bench "$BUILD_DIR/program" "$(mktemp -d)"
copy_program
rm -f "$WORK"/program/KNOTAN.*
"$BUILD_DIR/bench/bench_list_bench" --write-table "$WORK/program" "$ROWS" || fail "no table of $ROWS events"
mkdir -p "$XDG_CONFIG_HOME/knot"
printf '[KNOT]\nLastDataAn=KNOTAN\nSoundOn=0\nQuoteOn=OFF\n' >"$(knot_ini)"
start_xvfb

times=()
for run in 1 2 3 4 5 6; do
  start=$(date +%s%N)
  "$WORK/program/knot" >/dev/null 2>&1 &
  KNOT_PID=$!
  until xdotool search --onlyvisible --name '^(Knot! Keepmind! for Windows|Oh Knot!)$' >/dev/null 2>&1; do
    sleep 0.005
    [ $(( $(date +%s%N) - start )) -gt 20000000000 ] && fail "no window after 20 s"
  done
  end=$(date +%s%N)
  kill "$KNOT_PID"; wait "$KNOT_PID" 2>/dev/null
  KNOT_PID=""
  [ "$run" -gt 1 ] && times+=($(( (end - start) / 1000000 )))  # the first start warms the caches
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "knot window with $ROWS events: best ${sorted[0]} ms, median ${sorted[2]} ms (goal: under 300 ms)"
rm -rf "$ARTIFACTS"
