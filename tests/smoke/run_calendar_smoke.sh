#!/usr/bin/env bash
# Smoke test of knot's calendar (F2, and from the editor over a typed, unsaved event) and events-list chooser (a long name refused, one of 16 characters kept) in a real X window, driven by the keyboard; screenshots kept.
# Usage: run_calendar_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" calendar-smoke "$@"
SHOT="$ARTIFACTS/knot-calendar.png"
NEXT_SHOT="$ARTIFACTS/knot-calendar-june.png"
CHOOSER_SHOT="$ARTIFACTS/knot-open-list.png"
REFUSED_SHOT="$ARTIFACTS/knot-open-list-too-long.png"
TYPED_SHOT="$ARTIFACTS/knot-calendar-typed-event.png"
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
wait_drawn "$CALENDAR"
screenshot "$CALENDAR" "$SHOT" "the calendar"
require_colour "$SHOT" 'rgb(0,192,96)' 30 "the calendar has no green title (%d pixels)"
require_colour "$SHOT" 'rgb(255,0,0)' 30 "the calendar has no red weekday headings (%d pixels)"
require_colour "$SHOT" 'rgb(0,96,255)' 100 "the calendar has no blue day numbers (%d pixels)"
require_colour "$SHOT" 'rgb(255,96,0)' 20 "no day of May 2026 is marked, though the list has coming events (%d pixels)"

# The painted month: the client area above the buttons.
month_of() { convert "$1" -crop 330x180+0+0 +repage rgb:-; }
# The focus starts on OK; Tab goes round to "<", then to ">", which the space bar presses: June.
picture=$(window_picture "$CALENDAR")
xdotool key --clearmodifiers Tab Tab space
wait_changed "$CALENDAR" "$picture" || fail "\">\" changed nothing in the calendar"
screenshot "$CALENDAR" "$NEXT_SHOT" "the calendar's next month"
cmp -s <(month_of "$SHOT") <(month_of "$NEXT_SHOT") && fail "\">\" did not page to another month"
# Shift+Tab back to "<" and the space bar: May again, painted as before.
picture=$(window_picture "$CALENDAR")
xdotool key --clearmodifiers shift+Tab space
wait_changed "$CALENDAR" "$picture" || fail "\"<\" changed nothing in the calendar"
screenshot "$CALENDAR" "$WORK/back.png" "the calendar paged back"
cmp -s <(month_of "$SHOT") <(month_of "$WORK/back.png") || fail "\"<\" did not page back to May"

# Escape closes it.
xdotool key --clearmodifiers Escape
wait_window_gone "Calendar" 50 || fail "Escape did not close the calendar"

# From the editor, the calendar marks the event as typed: a new annual event on 27 May (a day
# the list has nothing on), not saved, adds an orange day to May.
actions_menu e
EDITOR=$(find_window_matching 'Event\.\.\.$' 50) || fail "the event editor did not open"
press_changing "$EDITOR" "New changed nothing in the editor" alt+w
xdotool type --delay 30 "5"
xdotool key Tab
xdotool type --delay 30 "27"
xdotool key --clearmodifiers alt+v
CALENDAR=$(find_window "Calendar" 50) || fail "View Calendar in the editor opened no calendar"
wait_drawn "$CALENDAR"
screenshot "$CALENDAR" "$TYPED_SHOT" "the calendar over the typed event"
orange_before=$(count_colour "$SHOT" 'rgb(255,96,0)')
orange_typed=$(count_colour "$TYPED_SHOT" 'rgb(255,96,0)')
[ "$orange_typed" -gt "$orange_before" ] ||
    fail "the typed, unsaved 27 May is not marked ($orange_typed orange pixels, $orange_before without it)"
xdotool key --clearmodifiers Escape
wait_window_gone "Calendar" 50 || fail "Escape did not close the calendar over the editor"
# Escape and No: the typed event goes, and the table keeps no row of it.
press "$EDITOR" Escape
QUESTION=$(find_window "Save Event!" 50) || fail "Escape after typing did not ask whether to save"
press "$QUESTION" alt+n
wait_windows_gone 'Event\.\.\.$' 50 || fail "No did not close the editor"

# File, Open an Events List.: a new list typed into the name box.
menu "$MAIN" alt+f o
CHOOSER=$(find_window "Load or Create Events List" 50) || fail "the events-list chooser did not open"
wait_drawn "$CHOOSER"
screenshot "$CHOOSER" "$CHOOSER_SHOT" "the chooser"
# A name of 49 characters is more than LastDataAn holds: refused with a message, the chooser
# stays open and nothing is made.
xdotool type --delay 20 "$(printf 'X%.0s' $(seq 1 49))"
xdotool key --clearmodifiers Return
REFUSAL=$(find_window "Oh Knot!" 50) || fail "no message refusing a name of 49 characters"
wait_drawn "$REFUSAL"
screenshot "$REFUSAL" "$REFUSED_SHOT" "the refusal of a long name"
press "$REFUSAL" Return
wait_window_gone "Oh Knot!" 50 || fail "the refusal did not close"
find_window "Load or Create Events List" 10 >/dev/null || fail "the chooser closed on a name it refused"
ls "$WORK/program" | grep -qi '^XXXX' && fail "a table was made for the refused name"
# A name of 16 characters is kept whole.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "FAMILY_BIRTHDAYS"
xdotool key --clearmodifiers Return
# The new table is made and announced once.
NOTICE=$(find_window "Oh Knot!" 50) || fail "no message about the new events list"
press "$NOTICE" Return
wait_until 50 test -f "$WORK/program/FAMILY_BIRTHDAYS.DBF" || fail "the typed list FAMILY_BIRTHDAYS was not made"
[ -e "$WORK/program/FAMILY_BIRTHD.DBF" ] && fail "the typed name was cut to 13 characters"

exit_by_file_menu "$MAIN"
ini_has "LastDataAn=FAMILY_BIRTHDAYS" || fail "KNOT.INI does not name FAMILY_BIRTHDAYS as the current list"
echo "calendar smoke: passed; screenshots in $SHOT, $NEXT_SHOT, $CHOOSER_SHOT and $REFUSED_SHOT"
