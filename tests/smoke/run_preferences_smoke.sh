#!/usr/bin/env bash
# Smoke test of the Preferences dialog in a real X window: opened from the Options menu, the look-ahead set to 30 by the keyboard, the coming heading redrawn; screenshots kept.
# Usage: run_preferences_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail

PROGRAM_DIR=$1
ARTIFACTS=$2
mkdir -p "$ARTIFACTS"
BEFORE="$ARTIFACTS/knot-preferences-before.png"
DIALOG="$ARTIFACTS/knot-preferences-dialog.png"
AFTER="$ARTIFACTS/knot-preferences-after.png"

SMOKE_NAME=preferences-smoke
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh"

for tool in Xvfb xdotool xdpyinfo import convert faketime; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done
copy_program "$PROGRAM_DIR"

# Tuesday 19 May 2026: within 21 days come the piano classes and the water bill; 30 days reach
# David's birthday on 8 June.
export FAKETIME_DONT_FAKE_MONOTONIC=1
DAY='@2026-05-19 09:41:00'

start_xvfb
(cd "$WORK/program" && exec faketime -f "$DAY" ./knot) >"$WORK/knot.out" 2>"$WORK/knot.err" &
KNOT_PID=$!
MAIN=$(find_window "Knot! Keepmind! for Windows" 150) || fail "the main window did not appear"
sleep 4
kill -0 "$KNOT_PID" 2>/dev/null || fail "knot ended early"
import -window "$MAIN" "$BEFORE" || fail "no screenshot of the main window"

# Options, Preferences by their letters; the look-ahead box has the focus.
xdotool windowfocus --sync "$MAIN" 2>/dev/null
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key p
PREFS=$(find_window "Preferences" 50) || fail "the Preferences dialog did not open from the Options menu"
sleep 0.5
xdotool windowfocus --sync "$PREFS" 2>/dev/null
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "30"
sleep 0.3
import -window root "$DIALOG" || fail "no screenshot of the Preferences dialog"
# OK is the default button.
xdotool key Return
wait_window_gone "Preferences" 50
sleep 1
import -window "$MAIN" "$AFTER" || fail "no screenshot of the main window after Preferences"

INI="$XDG_CONFIG_HOME/knot/KNOT.INI"
grep -qx "DaysAhead=30" <(tr -d '\r' < "$INI") || fail "KNOT.INI lacks DaysAhead=30 after OK"

# The headings are blue; the coming heading's "21" became "30", and the longer look-ahead
# lists more lines, so the blue pixels sit elsewhere and differ in number.
blue() { convert "$1" -fill black +opaque 'rgb(0,0,255)' -fill white -opaque 'rgb(0,0,255)' -format '%[fx:int(mean*w*h+0.5)]' info:; }
blue_rows() { convert "$1" -fill black +opaque 'rgb(0,0,255)' -fill white -opaque 'rgb(0,0,255)' -trim -format '%h %w %X %Y' info:; }
[ "$(blue "$BEFORE")" -ge 150 ] || fail "no blue headings before the change"
[ "$(blue "$BEFORE")" != "$(blue "$AFTER")" ] || fail "the coming heading was not redrawn (same blue pixels before and after)"
compare -metric AE "$BEFORE" "$AFTER" null: 2>"$WORK/diff" ; diff_pixels=$(cut -d' ' -f1 < "$WORK/diff")
[ "${diff_pixels%.*}" -ge 100 ] || fail "the list did not change after the look-ahead became 30 ($diff_pixels pixels differ)"
echo "blue pixels before $(blue "$BEFORE"), after $(blue "$AFTER"); blue area before $(blue_rows "$BEFORE"), after $(blue_rows "$AFTER")"

exit_by_file_menu "$MAIN"
# The same list as the window now shows, printed by knot --list with the new settings.
listing=$(cd "$WORK/program" && faketime -f "$DAY" ./knot --list 2>&1) || fail "knot --list failed: $listing"
printf '%s\n' "$listing" > "$ARTIFACTS/knot-preferences-list.txt"
for want in "***   Coming In The Next 30 days... ***" "David's"; do
    printf '%s\n' "$listing" | grep -qF -- "$want" || fail "after the change knot --list does not show: $want"
done
echo "preferences smoke: passed; screenshots in $BEFORE, $DIALOG and $AFTER"
