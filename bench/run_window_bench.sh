#!/usr/bin/env bash
# Time from starting knot until its first list is built and on the screen, with 10,000 mixed
# events: the main window appears once its first list is built, or, when more occurrences fall in
# the window than the list holds, the build ends with the "Oh Knot!" message (997 events) before
# the window shows; and until the list is first painted (the message answered at once, the time
# it waited for its key not counted). Goals: shown under 0.3 s, painted under 0.15 s. Runs under
# Xvfb; prints the best and the median of five starts.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
BUILD_DIR=${BUILD_DIR:-build}
ROWS=${1:-10000}
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
cmake --build "$BUILD_DIR" -j 4 --target knot knot_app_files bench_list_bench >/dev/null || exit 1

# shellcheck source=../tests/smoke/smoke_lib.sh
. tests/smoke/smoke_lib.sh window-bench "$BUILD_DIR/program" "$(mktemp -d)"
copy_program
rm -f "$WORK"/program/KNOTAN.*
"$BUILD_DIR/bench/bench_list_bench" --write-table "$WORK/program" "$ROWS" || fail "no table of $ROWS events"
mkdir -p "$XDG_CONFIG_HOME/knot"
printf '[KNOT]\nLastDataAn=KNOTAN\nSoundOn=0\nQuoteOn=OFF\n' >"$(knot_ini)"
start_xvfb

# Each run: the window (or the message) shown, and the first list painted, without the time the
# message stood waiting for its key (bench/first_paint.py answers it at once).
shown=() painted=()
for run in 1 2 3 4 5 6; do
  read -r shown_ms painted_ms waited_ms < <(python3 bench/first_paint.py "$WORK/program/knot") || fail "run $run"
  [ -n "${painted_ms:-}" ] || fail "run $run: no figures"
  [ "$run" -gt 1 ] || continue  # the first start warms the caches
  shown+=("$shown_ms")
  painted+=($((painted_ms - waited_ms)))
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
best() { printf '%s\n' "$@" | sort -n | head -n 1; }
echo "knot window with $ROWS events shown: best $(best "${shown[@]}") ms, median $(median "${shown[@]}") ms (goal: under 300 ms)"
echo "knot first painted list with $ROWS events: best $(best "${painted[@]}") ms, median $(median "${painted[@]}") ms (goal: under 150 ms)"
rm -rf "$ARTIFACTS"
