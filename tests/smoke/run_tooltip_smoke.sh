#!/usr/bin/env bash
# Smoke test of knot's toolbar tips in a real X window: the mouse rests on the print button, its tip window and status prompt come; F10, F1 and Escape; a screen scaled by 2.
# Usage: run_tooltip_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" tooltip-smoke "$@"
require_tools xprop convert identify
copy_program
# Tuesday 19 May 2026, 09:41: the demonstration events of that day show their pictures in the list.
set_day '@2026-05-19 09:41:00'
start_xvfb

# The width of the dark text in status pane 0 of a screenshot of the main window.
prompt_width() {
    local height
    height=$(identify -format '%h' "$1")
    convert "$1" -crop "220x14+4+$((height - 16))" +repage -fill white -fuzz 25% +opaque black -trim \
        -format '%w' info: 2>/dev/null
}

start_knot

# The window carries the program's icon.
xprop -id "$MAIN" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "the main window has no 32 x 32 icon"

xdotool windowfocus --sync "$MAIN" 2>/dev/null
wait_drawn "$MAIN"
screenshot "$MAIN" "$WORK/before.png" "the main window"
idle=$(prompt_width "$WORK/before.png")

# The print button: the fourth button, 99 pixels from the left and 34 from the top of the
# window (menu bar 20, toolbar margin 3, half a button 11).
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool mousemove --sync $((X + 60)) $((Y + 34))
xdotool mousemove --sync $((X + 99)) $((Y + 34))
TIP=$(find_window "Print Today's List" 30) || fail "no tip window came up over the print button"
wait_drawn "$TIP"
screenshot root "$ARTIFACTS/knot-tooltip.png" "the tip"
eval "$(xdotool getwindowgeometry --shell "$TIP" | sed 's/^/TIP_/')"
[ "$TIP_Y" -gt $((Y + 34)) ] || fail "the tip is not below the cursor (tip at $TIP_Y, cursor at $((Y + 34)))"
[ "$TIP_X" -eq $((X + 99)) ] || fail "the tip does not start at the cursor's x (tip at $TIP_X)"
import -window "$MAIN" "$WORK/prompt.png"
prompt=$(prompt_width "$WORK/prompt.png")
[ -n "$idle" ] && [ -n "$prompt" ] || fail "the status pane could not be measured"
[ "$prompt" -gt $((idle + 50)) ] || fail "the status bar does not show the print prompt (text $prompt wide, idle text $idle)"
# The tip takes no focus: the keyboard stays with the main window.
[ "$(xdotool getwindowfocus)" = "$MAIN" ] || fail "the tip took the focus"

# Off the bar the tip goes.
xdotool mousemove $((X + 250)) $((Y + 200))
wait_window_gone "Print Today's List" 30 || fail "the tip stayed after the mouse left the bar"

# F10 opens the File menu, a window of knot's more; Escape closes it.
shown_windows() { xdotool search --onlyvisible --pid "$KNOT_PID" 2>/dev/null | wc -l; }
shown_windows_are() { [ "$(shown_windows)" -eq "$1" ]; }
before_menu=$(shown_windows)
xdotool key --clearmodifiers F10
wait_until 50 shown_windows_are $((before_menu + 1)) || fail "F10 opened no menu"
wait_drawn "$(knot_windows | tr ' ' '\n' | grep -vx "$MAIN" | head -n 1)"
import -window root "$ARTIFACTS/knot-f10.png"
xdotool key Escape
wait_until 50 shown_windows_are "$before_menu" || fail "Escape did not close the File menu"

# F1: the help window, centred over the main window, titled with the help file's title;
# Escape closes it.
press "$MAIN" F1
HELP=$(find_window "Knot! Keepmind! Help" 50) || fail "F1 opened no help window titled with the help file's title"
wait_drawn "$HELP"
import -window root "$ARTIFACTS/knot-help.png"
eval "$(xdotool getwindowgeometry --shell "$HELP" | sed 's/^/HELP_/')"
main_cx=$((X + WIDTH / 2)); help_cx=$((HELP_X + HELP_WIDTH / 2))
[ $((main_cx - help_cx)) -le 20 ] && [ $((help_cx - main_cx)) -le 20 ] || fail "the help window is not centred over the main window"
press "$HELP" Escape
wait_window_gone "Knot! Keepmind! Help" 30 || fail "Escape did not close the help window"
exit_by_file_menu "$MAIN"

# A screen scaled by 2: the list's pictures are doubled pixel for pixel, never smoothed.
copy_program
start_knot QT_SCALE_FACTOR=2
SHOT="$ARTIFACTS/knot-scale2.png"
screenshot "$MAIN" "$SHOT" "the main window at scale 2"
read -r width height < <(identify -format '%w %h' "$SHOT")
[ "$width" -ge 980 ] || fail "the window is ${width} pixels wide at scale 2"
# The list pictures: olive pixels in whole 2 x 2 blocks; smoothing would blend most of them away.
require_colour "$SHOT" 'rgb(128,128,0)' 400 "the pictures are not doubled crisply at scale 2 (%d olive pixels)"
exit_by_file_menu "$MAIN"
echo "tooltip smoke: passed; screenshots in $ARTIFACTS/knot-tooltip.png, knot-help.png, knot-f10.png, knot-scale2.png"
