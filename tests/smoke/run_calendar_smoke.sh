#!/usr/bin/env bash
# Smoke test of knot's calendar (F2) and events-list chooser in a real X window, driven by the keyboard; screenshots kept.
# Usage: run_calendar_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" calendar-smoke "$@"
SHOT="$ARTIFACTS/knot-calendar.png"
NEXT_SHOT="$ARTIFACTS/knot-calendar-june.png"
CHOOSER_SHOT="$ARTIFACTS/knot-open-list.png"
require_tools convert
copy_program
require_demo_events

# Tuesday 19 May 2026: the demonstration events fill the coming days of May.
set_day '@2026-05-19 09:41:00'

start_xvfb
start_knot

# F2 opens the calendar on May 2026.
press "$MAIN" F2
CALENDAR=$(find_window "Calendar" 50) || fail "F2 did not open the calendar"
sleep 0.5
screenshot "$CALENDAR" "$SHOT" "the calendar"
require_colour "$SHOT" 'rgb(0,192,96)' 30 "the calendar has no green title (%d pixels)"
require_colour "$SHOT" 'rgb(255,0,0)' 30 "the calendar has no red weekday headings (%d pixels)"
require_colour "$SHOT" 'rgb(0,96,255)' 100 "the calendar has no blue day numbers (%d pixels)"
require_colour "$SHOT" 'rgb(255,96,0)' 20 "no day of May 2026 is marked, though the list has coming events (%d pixels)"

# The painted month: the client area above the buttons.
month_of() { convert "$1" -crop 330x180+0+0 +repage rgb:-; }
# The focus starts on OK; Tab goes round to "<", then to ">", which the space bar presses: June.
xdotool key --clearmodifiers Tab Tab space
sleep 0.5
screenshot "$CALENDAR" "$NEXT_SHOT" "the calendar's next month"
cmp -s <(month_of "$SHOT") <(month_of "$NEXT_SHOT") && fail "\">\" did not page to another month"
# Shift+Tab back to "<" and the space bar: May again, painted as before.
xdotool key --clearmodifiers shift+Tab space
sleep 0.5
screenshot "$CALENDAR" "$WORK/back.png" "the calendar paged back"
cmp -s <(month_of "$SHOT") <(month_of "$WORK/back.png") || fail "\"<\" did not page back to May"

# Escape closes it.
xdotool key --clearmodifiers Escape
wait_window_gone "Calendar" 50 || fail "Escape did not close the calendar"

# File, Open an Events List.: a new list typed into the name box.
menu "$MAIN" alt+f o
CHOOSER=$(find_window "Load or Create Events List" 50) || fail "the events-list chooser did not open"
sleep 0.5
screenshot "$CHOOSER" "$CHOOSER_SHOT" "the chooser"
xdotool type --delay 50 "NEWLIST"
xdotool key --clearmodifiers Return
# The new table is made and announced once.
NOTICE=$(find_window "Oh Knot!" 50) || fail "no message about the new events list"
press "$NOTICE" Return
wait_until 50 test -f "$WORK/program/NEWLIST.DBF" || fail "the typed list NEWLIST was not made"

exit_by_file_menu "$MAIN"
ini_has "LastDataAn=NEWLIST" || fail "KNOT.INI does not name NEWLIST as the current list"
echo "calendar smoke: passed; screenshots in $SHOT, $NEXT_SHOT and $CHOOSER_SHOT"
