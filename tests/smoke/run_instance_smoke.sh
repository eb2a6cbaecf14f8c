#!/usr/bin/env bash
# Smoke test of a second start of knot in a real X window: it brings the running window to the front and ends, an option still does its work, and a start after a kill runs; screenshots kept.
# Usage: run_instance_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" instance-smoke "$@"
MAIN_TITLE="Knot! Keepmind! for Windows"
HELP_TITLE="Knot! Keepmind! Help"
copy_program
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
set_day '@2026-05-19 09:41:00'
start_xvfb
start_knot
FIRST_PID=$KNOT_PID

# An option still does its work while knot runs: the help window opens alone, with the keyboard.
in_program ./knot --help-window >"$WORK/help.out" 2>&1 &
HELP_PID=$!
HELP=$(find_window "$HELP_TITLE" 50) || fail "knot --help-window opened no help window while knot runs"
xdotool windowfocus --sync "$HELP" 2>/dev/null
wait_drawn "$HELP"

# A plain start hands over: it ends at once, and the running window has the keyboard again.
in_program ./knot >"$WORK/second.out" 2>"$WORK/second.err" &
SECOND_PID=$!
wait_until 50 bash -c "! kill -0 $SECOND_PID 2>/dev/null" || fail "the second start did not end"
wait "$SECOND_PID" || fail "the second start ended with status $?"
focused_main() { [ "$(xdotool getwindowfocus)" = "$MAIN" ]; }
wait_until 30 focused_main || fail "the running window did not come to the front with the keyboard"
count=$(xdotool search --onlyvisible --name "^$MAIN_TITLE\$" | wc -l)
[ "$count" -eq 1 ] || fail "$count main windows after the second start"
wait_drawn "$MAIN"
screenshot root "$ARTIFACTS/knot-second-start.png" "the screen after the second start"
kill "$HELP_PID" 2>/dev/null

# A start after the running copy was killed finds its socket stale and opens its window.
WINDOW_PID=$(xdotool getwindowpid "$MAIN") || fail "the main window names no process"
kill -9 "$WINDOW_PID"
wait "$FIRST_PID" 2>/dev/null
KNOT_PID=""
wait_window_gone "$MAIN_TITLE" 50 || fail "the killed knot's window stayed"
[ -S "$XDG_RUNTIME_DIR/knot-x11-$DISPLAY.socket" ] || fail "the killed knot left no socket (the test needs one)"
start_knot
screenshot "$MAIN" "$ARTIFACTS/knot-start-after-kill.png" "the window after a kill"
exit_by_file_menu "$MAIN"
echo "instance smoke: passed; screenshots in $ARTIFACTS/knot-second-start.png and knot-start-after-kill.png"
