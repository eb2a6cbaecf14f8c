#!/usr/bin/env bash
# How late the toolbar tips are in a real X window: the time from the pointer leaving the window
# to the tip's going (goal: under 0.1 s), and from the pointer jumping onto a button after six
# idle seconds to the tip's coming (goal: Wait, 500 ms, plus under 0.1 s). Runs under Xvfb;
# prints each figure of three tries.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
BUILD_DIR=${BUILD_DIR:-build}
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
cmake --build "$BUILD_DIR" -j 4 --target knot knot_app_files >/dev/null || exit 1

# shellcheck source=../tests/smoke/smoke_lib.sh
. tests/smoke/smoke_lib.sh tooltip-timing "$BUILD_DIR/program" "$(mktemp -d)"
copy_program
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_xvfb
start_knot
xdotool windowfocus --sync "$MAIN" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
TIP_NAME="Print Today's List"
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
tip_up() { xdotool search --onlyvisible --name "^$TIP_NAME\$" >/dev/null 2>&1; }

for try in 1 2 3; do
    xdotool mousemove $((X + 60)) $((Y + 34))
    sleep 0.2
    xdotool mousemove $((X + 99)) $((Y + 34))
    for _ in $(seq 1 300); do tip_up && break; sleep 0.005; done
    tip_up || fail "no tip over the print button"
    # Rest on the button past the quiet spell, then leave the window upwards.
    sleep 6
    start=$(date +%s%N)
    xdotool mousemove $((X + 99)) $((Y - 40))
    for _ in $(seq 1 400); do tip_up || break; sleep 0.005; done
    echo "try $try: the tip went $(ms_since "$start") ms after the pointer left the window (goal: under 100)"
    # Six idle seconds outside, then a jump onto the button.
    sleep 6
    start=$(date +%s%N)
    xdotool mousemove $((X + 99)) $((Y + 34))
    for _ in $(seq 1 600); do tip_up && break; sleep 0.005; done
    echo "try $try: the tip came $(ms_since "$start") ms after the jump onto the button (goal: 500 to 600)"
done
exit_by_file_menu "$MAIN"
