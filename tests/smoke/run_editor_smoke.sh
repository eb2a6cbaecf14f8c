#!/usr/bin/env bash
# Smoke test of knot's event editor and its pickers in a real X window: a birthday with its start year added through the keyboard (Year Finder, Event List, Search For), seen in the window, in knot --list and by python3-dbf; then another day viewed; then a refused 31 April, the question at Escape (Cancel, then No) and a New left by Escape, none of which leaves a row; screenshots kept.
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
# The rows of the events table as python3-dbf counts them.
count_rows() {
    /usr/bin/python3 -c 'import sys, dbf
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY); print(len(t)); t.close()' "$WORK/program/KNOTAN.DBF"
}
rows_before=$(count_rows)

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
    wait_drawn "$window"
    screenshot "$window" "$ARTIFACTS/$shot" "$name"
    xdotool key Return
    wait_window_gone "$name" 30 || fail "$name did not close with Enter"
}

# Actions, Edit Events List.
actions_menu e
EDITOR=$(find_window_matching 'Event\.\.\.$' 50) || fail "the event editor did not open from the Actions menu"
[ "$(xdotool getwindowname "$EDITOR")" = "Annual Event..." ] ||
    fail "the editor opened on $(xdotool getwindowname "$EDITOR"), not on the selected annual event"

# Ne&w: a new annual event, the focus in its Month box; the month, Tab, the day.
press_changing "$EDITOR" "New changed nothing in the editor" alt+w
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
press_changing "$EDITOR" "Ctrl+PgUp changed nothing in the editor" ctrl+Prior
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

# The editor keeps what was typed. Ne&w, then 31 April and Enter: refused with a message that
# names the Day box, the editor stays with the Day box selected.
actions_menu e
EDITOR=$(find_window_matching 'Event\.\.\.$' 50) || fail "the event editor did not open again"
press_changing "$EDITOR" "New changed nothing in the editor" alt+w
xdotool type --delay 30 "4"
xdotool key Tab
xdotool type --delay 30 "31"
xdotool key Return
REFUSAL=$(find_window "Oh Knot!" 50) || fail "31 April was not refused"
wait_drawn "$REFUSAL"
screenshot root "$ARTIFACTS/knot-editor-refused.png" "the refusal of 31 April"
xdotool key Return
wait_window_gone "Oh Knot!" 50 || fail "the refusal did not close with Enter"
xdotool search --onlyvisible --name 'Event\.\.\.$' >/dev/null 2>&1 || fail "the editor closed on a refused date"

# 30 replaces the selected 31; ten Tabs on to the Notes box, a note, Ctrl+End and Ctrl+Home,
# which stay in the text (they would otherwise save the event and show the last or first one).
xdotool windowfocus --sync "$EDITOR" 2>/dev/null
wait_drawn "$EDITOR"
xdotool type --delay 30 "30"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 30 "note"
xdotool key ctrl+End ctrl+Home
wait_drawn "$EDITOR"
screenshot "$EDITOR" "$ARTIFACTS/knot-editor-typed.png" "the editor with the typed event"

# Escape with changes asks; Escape in the question is Cancel, back to the form.
xdotool key Escape
QUESTION=$(find_window "Save Event!" 50) || fail "Escape with changes did not ask whether to save them"
wait_drawn "$QUESTION"
screenshot root "$ARTIFACTS/knot-editor-save-question.png" "the question at Escape"
xdotool key Escape
wait_window_gone "Save Event!" 50 || fail "Cancel did not close the question"
xdotool search --onlyvisible --name 'Event\.\.\.$' >/dev/null 2>&1 || fail "Cancel closed the editor"
# Escape again, and No: nothing is saved, and the new event goes with it.
press "$EDITOR" Escape
QUESTION=$(find_window "Save Event!" 50) || fail "the second Escape did not ask"
press "$QUESTION" alt+n
wait_windows_gone 'Event\.\.\.$' 50 || fail "No did not close the editor"

# Ne&w, then Escape at once: no question, and no blank row is left.
actions_menu e
EDITOR=$(find_window_matching 'Event\.\.\.$' 50) || fail "the event editor did not open a third time"
press_changing "$EDITOR" "New changed nothing in the editor" alt+w
xdotool key Escape
wait_windows_gone 'Event\.\.\.$' 50 || fail "Escape on an untouched new event did not close the editor"
find_window "Save Event!" 5 >/dev/null && fail "Escape on an untouched new event asked to save it"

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
# Grace is the one row added: neither the event answered No nor a blank one is in the table.
rows_after=$(count_rows)
[ "$rows_after" -eq $((rows_before + 1)) ] ||
    fail "the table went from $rows_before to $rows_after rows: more than Grace was added"
echo "editor smoke: passed; screenshots in $EDITOR_SHOT and $AFTER"
