#!/usr/bin/env bash
# Smoke test of knot in a real X window: start, About box from the Help menu, File Exit; screenshots kept.
# Usage: run_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" smoke "$@"
copy_program
# Tuesday 19 May 2026, 09:41: a day whose demonstration events bring no message box at start-up.
set_day '@2026-05-19 09:41:00'

# Without any display knot answers with one line and status 2.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$KNOT" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "without a display knot exited with $status"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display knot said more than one line: $out"
case "$out" in *"knot --list"*) ;; *) fail "without a display knot did not point to knot --list: $out" ;; esac

start_xvfb
launch_knot
wait_drawn "$SPLASH" 10
import -window root "$ARTIFACTS/knot-splash.png" 2>/dev/null
wait_splash
# A message box at start-up (such as missed appointments) would stand in the way: none expected,
# the main window is knot's one window shown.
only_main_shown() {
    shown=$(xdotool search --onlyvisible --pid "$KNOT_PID" 2>/dev/null)
    [ "$shown" = "$MAIN" ]
}
wait_until 50 only_main_shown || fail "windows other than the main window are up after the splash: $shown"
xdotool windowfocus --sync "$MAIN" 2>/dev/null
wait_drawn "$MAIN"
screenshot root "$ARTIFACTS/knot-main.png" "the main window"

# Help menu with Alt+H, then its About item by its letter.
menu "$MAIN" alt+h a
ABOUT=$(find_window "About Knot! Keepmind!" 50) || fail "the About box did not open from the Help menu"
wait_drawn "$ABOUT"
screenshot root "$ARTIFACTS/knot-about.png" "the About box"
# OK is the default button.
press "$ABOUT" Return
wait_window_gone "About Knot! Keepmind!" 50 || fail "the About box did not close"

# File, Exit.
exit_by_file_menu "$MAIN"
echo "smoke: passed; screenshots in $ARTIFACTS/knot-main.png and $ARTIFACTS/knot-about.png"
