#!/usr/bin/env bash
# Smoke test of knot's event editor and its pickers in a real X window: a birthday with its start year added through the keyboard (Year Finder, Event List, Search For), seen in the window, in knot --list and by python3-dbf; then another day viewed; screenshots kept.
# Usage: run_editor_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail

PROGRAM_DIR=$1
ARTIFACTS=$2
mkdir -p "$ARTIFACTS"
BEFORE="$ARTIFACTS/knot-editor-before.png"
EDITOR_SHOT="$ARTIFACTS/knot-editor.png"
AFTER="$ARTIFACTS/knot-editor-after.png"

SMOKE_NAME=editor-smoke
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh"

for tool in Xvfb xdotool xdpyinfo import convert compare faketime; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done

copy_program "$PROGRAM_DIR"
[ -f "$WORK/program/KNOTAN.DBF" ] || fail "no demonstration events KNOTAN.DBF in $PROGRAM_DIR"

# Tuesday 19 May 2026, 09:41: today the list shows Mom and Dad's anniversary (selected) and the
# trash day, then the coming events under their blue heading.
export FAKETIME_DONT_FAKE_MONOTONIC=1
DAY='@2026-05-19 09:41:00'

start_xvfb

(cd "$WORK/program" && exec faketime -f "$DAY" ./knot) >"$WORK/knot.out" 2>"$WORK/knot.err" &
KNOT_PID=$!

MAIN=$(find_window "Knot! Keepmind! for Windows" 150) || fail "the main window did not appear"
sleep 4
kill -0 "$KNOT_PID" 2>/dev/null || fail "knot ended early"
import -window "$MAIN" "$BEFORE" || fail "no screenshot of the main window"

# The lowest row of blue pixels: the bottom of the "Coming In The Next ..." heading.
lowest_blue() { convert "$1" txt:- | awk -F'[,:]' '/#0000FF/ { if ($2 > y) y = $2 } END { print y + 0 }'; }
blue_before=$(lowest_blue "$BEFORE")
[ "$blue_before" -gt 100 ] || fail "no blue heading in the list before the edit (lowest blue row $blue_before)"

# An item of the Actions menu by the keyboard: the File menu, one menu to the right, the letter $1.
actions_menu() {
    xdotool windowfocus --sync "$MAIN" 2>/dev/null
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key Right
    sleep 0.5
    xdotool key "$1"
}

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
    import -window "$window" "$ARTIFACTS/$shot" || fail "no screenshot of $name"
    xdotool key Return
    sleep 0.5
}

# Actions, Edit Events List.
actions_menu e
EDITOR=""
for _ in $(seq 1 50); do
    EDITOR=$(xdotool search --onlyvisible --name 'Event\.\.\.$' 2>/dev/null | head -n 1)
    [ -n "$EDITOR" ] && break
    sleep 0.1
done
[ -n "$EDITOR" ] || fail "the event editor did not open from the Actions menu"
[ "$(xdotool getwindowname "$EDITOR")" = "Annual Event..." ] ||
    fail "the editor opened on $(xdotool getwindowname "$EDITOR"), not on the selected annual event"

# Ne&w: a new annual event, the focus in its Month box; the month, Tab, the day.
xdotool windowfocus --sync "$EDITOR" 2>/dev/null
xdotool key --clearmodifiers alt+w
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
in_dialog "Event List" knot-eventlist.png "Tab Tab b"

# Ctrl+PgUp saves Grace and shows the event before her; &Search for "grace" finds her again.
xdotool windowfocus --sync "$EDITOR" 2>/dev/null
xdotool key --clearmodifiers ctrl+Prior
sleep 0.5
xdotool key --clearmodifiers alt+s
in_dialog "Search For..." knot-searchfor.png "type:grace"
xdotool windowfocus --sync "$EDITOR" 2>/dev/null
import -window "$EDITOR" "$EDITOR_SHOT" || fail "no screenshot of the editor"
[ "$(xdotool getwindowname "$EDITOR")" = "Annual Event..." ] || fail "the event found is not an annual event"

# Enter presses OK: the event is saved, the memo file packed, the list rebuilt.
xdotool key Return
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name 'Event\.\.\.$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name 'Event\.\.\.$' >/dev/null 2>&1 && fail "the editor did not close with Enter"
sleep 1
import -window "$MAIN" "$AFTER" || fail "no screenshot of the main window after the edit"

# Grace's birthday is today's third line: the coming heading moved down by one line.
blue_after=$(lowest_blue "$AFTER")
moved=$((blue_after - blue_before))
[ "$moved" -ge 13 ] && [ "$moved" -le 24 ] ||
    fail "the list did not grow by one line today (coming heading moved by $moved pixels)"

# Actions, View a Different Day: Christmas, whose list differs from today's.
actions_menu v
in_dialog "Day To View" knot-daytoview.png "ctrl+a" "type:12" "Tab" "type:25"
sleep 0.5
xdotool search --onlyvisible --name '^Day To View$' >/dev/null 2>&1 && fail "Day To View did not close with Enter"
import -window "$MAIN" "$ARTIFACTS/knot-otherday.png" || fail "no screenshot of the other day"
differing=$(compare -metric AE "$AFTER" "$ARTIFACTS/knot-otherday.png" null: 2>&1)
[ "${differing%% *}" -gt 1000 ] 2>/dev/null || fail "the list did not change for another day ($differing pixels differ)"

exit_by_file_menu "$MAIN"

listing=$(cd "$WORK/program" && faketime -f "$DAY" ./knot --list 2>&1) || fail "knot --list failed: $listing"
printf '%s\n' "$listing" > "$ARTIFACTS/knot-editor-list.txt"
printf '%s\n' "$listing" | sed -n '3,6p' | grep -qxF "05/19  Grace's 36th Birthday" ||
    fail "knot --list does not show Grace's birthday among today's events: $listing"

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
