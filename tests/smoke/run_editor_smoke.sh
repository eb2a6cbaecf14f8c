#!/usr/bin/env bash
# Smoke test of knot's event editor and its pickers in a real X window: a birthday with its start year added through the keyboard (Year Finder, Event List, Search For), seen in the window, in knot --list and by python3-dbf; then another day viewed; screenshots kept.
# Usage: run_editor_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" editor-smoke "$@"
BEFORE="$ARTIFACTS/knot-editor-before.png"
EDITOR_SHOT="$ARTIFACTS/knot-editor.png"
AFTER="$ARTIFACTS/knot-editor-after.png"
require_tools convert compare
copy_program
require_demo_events

# Tuesday 19 May 2026, 09:41: today the list shows Mom and Dad's anniversary (selected) and the
# trash day, then the coming events under their blue heading.
set_day '@2026-05-19 09:41:00'

start_xvfb
start_knot
screenshot "$MAIN" "$BEFORE" "the main window"

# The lowest row of blue pixels: the bottom of the "Coming In The Next ..." heading.
lowest_blue() { convert "$1" txt:- | awk -F'[,:]' '/#0000FF/ { if ($2 > y) y = $2 } END { print y + 0 }'; }
blue_before=$(lowest_blue "$BEFORE")
[ "$blue_before" -gt 100 ] || fail "no blue heading in the list before the edit (lowest blue row $blue_before)"

# The dialog named $1 that the keys before opened: focused, the keys $3 ... pressed in it, its
# screenshot kept as $2, then Enter.
in_dialog() {
    local name=$1 shot=$2 window
    shift 2
    window=$(find_window "$name" 50) || fail "$name did not open"
    xdotool windowfocus --sync "$window" 2>/dev/null
    for keys in "$@"; do
        case "$keys" in
            type:*) xdotool type --delay 30 "${keys#type:}" ;;
            *) xdotool key $keys ;;
        esac
    done
    sleep 0.3
    screenshot "$window" "$ARTIFACTS/$shot" "$name"
    xdotool key Return
    sleep 0.5
}

# Actions, Edit Events List.
actions_menu e
EDITOR=$(find_window_matching 'Event\.\.\.$' 50) || fail "the event editor did not open from the Actions menu"
[ "$(xdotool getwindowname "$EDITOR")" = "Annual Event..." ] ||
    fail "the editor opened on $(xdotool getwindowname "$EDITOR"), not on the selected annual event"

# Ne&w: a new annual event, the focus in its Month box; the month, Tab, the day.
press "$EDITOR" alt+w
sleep 0.5
[ "$(xdotool getwindowname "$EDITOR")" = "Annual Event..." ] || fail "the new event is not an annual event"
xdotool type --delay 30 "5"
xdotool key Tab
xdotool type --delay 30 "19"

# &Age: the Year Finder works out the start year from 36 years celebrated this year.
xdotool key --clearmodifiers alt+a
in_dialog "Year Finder" knot-yearfinder.png "type:36"

# The focus is back in the Name box; then &Choose picks the event from the Event List: Tab
# twice from its OK button to the list, B for Birthday, Enter.
xdotool windowfocus --sync "$EDITOR" 2>/dev/null
xdotool type --delay 30 "Grace"
xdotool key --clearmodifiers alt+c
# The list has the keyboard when it opens: a letter finds its line.
in_dialog "Event List" knot-eventlist.png "b"

# Ctrl+PgUp saves Grace and shows the event before her; &Search for "grace" finds her again.
press "$EDITOR" ctrl+Prior
sleep 0.5
xdotool key --clearmodifiers alt+s
in_dialog "Search For..." knot-searchfor.png "type:grace"
xdotool windowfocus --sync "$EDITOR" 2>/dev/null
screenshot "$EDITOR" "$EDITOR_SHOT" "the editor"
[ "$(xdotool getwindowname "$EDITOR")" = "Annual Event..." ] || fail "the event found is not an annual event"

# Enter presses OK: the event is saved, the memo file packed, the list rebuilt.
xdotool key Return
wait_windows_gone 'Event\.\.\.$' 50 || fail "the editor did not close with Enter"

# Grace's birthday is today's third line: the coming heading moved down by one line, once the
# rebuilt list is drawn.
heading_moved() {
    screenshot "$MAIN" "$AFTER" "the main window after the edit"
    blue_after=$(lowest_blue "$AFTER")
    [ "$blue_after" -ne "$blue_before" ]
}
wait_until 50 heading_moved
moved=$((blue_after - blue_before))
[ "$moved" -ge 13 ] && [ "$moved" -le 24 ] ||
    fail "the list did not grow by one line today (coming heading moved by $moved pixels)"

# Actions, View a Different Day: Christmas, whose list differs from today's.
actions_menu v
in_dialog "Day To View" knot-daytoview.png "ctrl+a" "type:12" "Tab" "type:25"
wait_window_gone "Day To View" 50 || fail "Day To View did not close with Enter"
# The other day's list once it is drawn.
list_changed() {
    screenshot "$MAIN" "$ARTIFACTS/knot-otherday.png" "the other day"
    differing=$(compare -metric AE "$AFTER" "$ARTIFACTS/knot-otherday.png" null: 2>&1)
    [ "${differing%% *}" -gt 1000 ] 2>/dev/null
}
wait_until 50 list_changed || fail "the list did not change for another day ($differing pixels differ)"

exit_by_file_menu "$MAIN"

list_to knot-editor-list.txt
printf '%s\n' "$LISTING" | sed -n '3,6p' | grep -qxF "05/19  Grace's 36th Birthday" ||
    fail "knot --list does not show Grace's birthday among today's events: $LISTING"

# The row as another reader of the table sees it.
row=$(/usr/bin/python3 - "$WORK/program/KNOTAN.DBF" <<'PY'
import sys, dbf
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
for row in table:
    if row["name"].strip() == "Grace":
        print("%s|%d %d %d %d" % (row["event"].strip(), row["type"], row["day"], row["month"], row["startyr"]))
table.close()
PY
)
[ "$row" = "Birthday|0 19 5 1990" ] || fail "python3-dbf reads Grace's row as '$row'"
echo "editor smoke: passed; screenshots in $EDITOR_SHOT and $AFTER"
