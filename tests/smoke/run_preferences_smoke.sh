#!/usr/bin/env bash
# Smoke test of the Preferences dialog in a real X window: opened from the Options menu, the look-ahead set to 30 by the keyboard, the coming heading redrawn; "Remind me at appointment times" checked and the lead time set to 10 by the keyboard, the notifier's autostart entry written; screenshots kept.
# Usage: run_preferences_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" preferences-smoke "$@"
BEFORE="$ARTIFACTS/knot-preferences-before.png"
DIALOG="$ARTIFACTS/knot-preferences-dialog.png"
AFTER="$ARTIFACTS/knot-preferences-after.png"
require_tools convert compare
copy_program
# No autostart entry of a package: the user's own is written.
export XDG_CONFIG_DIRS="$WORK/xdg"

# Tuesday 19 May 2026: within 21 days come the piano classes and the water bill; 30 days reach
# David's birthday on 8 June.
set_day '@2026-05-19 09:41:00'

start_xvfb
start_knot
screenshot "$MAIN" "$BEFORE" "the main window"

# Options, Preferences by their letters; the look-ahead box has the focus.
menu "$MAIN" alt+o p
PREFS=$(find_window "Preferences" 50) || fail "the Preferences dialog did not open from the Options menu"
press "$PREFS" ctrl+a
xdotool type --delay 50 "30"
# Eight tabs on, past the four boxes, the purge days, the heading and the sync folder: "Remind me at appointment
# times", then its minutes.
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab
xdotool key space
xdotool key Tab ctrl+a
xdotool type --delay 50 "10"
wait_drawn "$PREFS"
screenshot root "$DIALOG" "the Preferences dialog"
# OK is the default button.
xdotool key Return
wait_window_gone "Preferences" 50 || fail "Preferences did not close with Enter"
# The list as redrawn with the new look-ahead: its blue headings changed.
headings_redrawn() {
    screenshot "$MAIN" "$AFTER" "the main window after Preferences"
    [ "$(count_colour "$BEFORE" 'rgb(0,0,255)')" != "$(count_colour "$AFTER" 'rgb(0,0,255)')" ]
}
wait_until 50 headings_redrawn

ini_has "DaysAhead=30" || fail "KNOT.INI lacks DaysAhead=30 after OK"
ini_has "LeadTime=10" || fail "KNOT.INI lacks LeadTime=10 after OK"
ENTRY="$XDG_CONFIG_HOME/autostart/org.fernware.knot-notify.desktop"
[ -f "$ENTRY" ] || fail "no autostart entry of the notifier after checking \"Remind me at appointment times\""
grep -qx "Exec=$WORK/program/knot --notify" "$ENTRY" && grep -qx "X-GNOME-Autostart-enabled=true" "$ENTRY" ||
    fail "the notifier's autostart entry does not start it: $(cat "$ENTRY")"
said=$(desktop-file-validate "$ENTRY" 2>&1) && [ -z "$said" ] || fail "desktop-file-validate: $said"

# The headings are blue; the coming heading's "21" became "30", and the longer look-ahead
# lists more lines, so the blue pixels sit elsewhere and differ in number.
blue() { count_colour "$1" 'rgb(0,0,255)'; }
blue_rows() { convert "$1" -fill black +opaque 'rgb(0,0,255)' -fill white -opaque 'rgb(0,0,255)' -trim -format '%h %w %X %Y' info:; }
[ "$(blue "$BEFORE")" -ge 150 ] || fail "no blue headings before the change"
[ "$(blue "$BEFORE")" != "$(blue "$AFTER")" ] || fail "the coming heading was not redrawn (same blue pixels before and after)"
compare -metric AE "$BEFORE" "$AFTER" null: 2>"$WORK/diff" ; diff_pixels=$(cut -d' ' -f1 < "$WORK/diff")
[ "${diff_pixels%.*}" -ge 100 ] || fail "the list did not change after the look-ahead became 30 ($diff_pixels pixels differ)"
echo "blue pixels before $(blue "$BEFORE"), after $(blue "$AFTER"); blue area before $(blue_rows "$BEFORE"), after $(blue_rows "$AFTER")"

exit_by_file_menu "$MAIN"
# The same list as the window now shows, printed by knot --list with the new settings.
list_to knot-preferences-list.txt
require_text "$LISTING" "after the change knot --list does not show" "***   Coming In The Next 30 days... ***" "David's"
echo "preferences smoke: passed; screenshots in $BEFORE, $DIALOG and $AFTER"
