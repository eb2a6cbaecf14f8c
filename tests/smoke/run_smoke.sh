#!/usr/bin/env bash
# Smoke test of knot in a real X window: start, About box from the Help menu, File Exit; screenshots kept.
# Usage: run_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail

PROGRAM_DIR=$1
ARTIFACTS=$2
mkdir -p "$ARTIFACTS"

SMOKE_NAME=smoke
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh"
copy_program "$PROGRAM_DIR"

# Without any display knot answers with one line and status 2.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$KNOT" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "without a display knot exited with $status"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display knot said more than one line: $out"
case "$out" in *"knot --list"*) ;; *) fail "without a display knot did not point to knot --list: $out" ;; esac

start_xvfb

(cd "$WORK/program" && exec ./knot) >"$WORK/knot.out" 2>"$WORK/knot.err" &
KNOT_PID=$!

MAIN=$(find_window "Knot! Keepmind! for Windows" 150) || fail "the main window did not appear"
sleep 0.5
import -window root "$ARTIFACTS/knot-splash.png" 2>/dev/null
# The splash window goes after three seconds; wait for it, then for the list to be drawn.
sleep 4
kill -0 "$KNOT_PID" 2>/dev/null || fail "knot ended early"
# A message box at start-up (such as missed appointments) would stand in the way: none expected.
xdotool windowfocus --sync "$MAIN" 2>/dev/null
sleep 0.5
import -window root "$ARTIFACTS/knot-main.png" || fail "no screenshot of the main window"

# Help menu with Alt+H, then its About item by its letter.
xdotool windowfocus --sync "$MAIN" 2>/dev/null
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key a
ABOUT=$(find_window "About Knot! Keepmind!" 50) || fail "the About box did not open from the Help menu"
sleep 0.5
import -window root "$ARTIFACTS/knot-about.png" || fail "no screenshot of the About box"
# OK is the default button.
xdotool windowfocus --sync "$ABOUT" 2>/dev/null
xdotool key Return
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name "^About Knot! Keepmind!\$" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name "^About Knot! Keepmind!\$" >/dev/null 2>&1 && fail "the About box did not close"

# File, Exit.
exit_by_file_menu "$MAIN"
echo "smoke: passed; screenshots in $ARTIFACTS/knot-main.png and $ARTIFACTS/knot-about.png"
