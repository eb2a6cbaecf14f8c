#!/usr/bin/env bash
# Smoke test of knot's event editor in a real X window: a birthday with its start year added through the keyboard, seen in the window, in knot --list and by python3-dbf; screenshots kept.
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

for tool in Xvfb xdotool xdpyinfo import convert faketime; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done

copy_program "$PROGRAM_DIR"
[ -f "$WORK/program/KNOTAN.DBF" ] || fail "no demonstration events KNOTAN.DBF in $PROGRAM_DIR"

# Tuesday 19 May 2026, 09:41: today the list shows Mom and Dad's anniversary (selected) and the
# trash day, then the coming events under their blue heading.
export FAKETIME_DONT_FAKE_MONOTONIC=1
DAY='@2026-05-19 09:41:00'

start_xvfb 191 240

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

# Actions, Edit Events List, by the keyboard: the File menu, one menu to the right, its E item.
xdotool windowfocus --sync "$MAIN" 2>/dev/null
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key Right
sleep 0.5
xdotool key e
EDITOR=""
for _ in $(seq 1 50); do
    EDITOR=$(xdotool search --onlyvisible --name 'Event\.\.\.$' 2>/dev/null | head -n 1)
    [ -n "$EDITOR" ] && break
    sleep 0.1
done
[ -n "$EDITOR" ] || fail "the event editor did not open from the Actions menu"
[ "$(xdotool getwindowname "$EDITOR")" = "Annual Event..." ] ||
    fail "the editor opened on $(xdotool getwindowname "$EDITOR"), not on the selected annual event"

# Ne&w: a new annual event, the focus in its Month box; then month, day, start year, the Age
# button, the name and the event, each box reached with Tab.
xdotool windowfocus --sync "$EDITOR" 2>/dev/null
xdotool key --clearmodifiers alt+w
sleep 0.5
xdotool type --delay 30 "5"
xdotool key Tab
xdotool type --delay 30 "19"
xdotool key Tab
xdotool type --delay 30 "1990"
xdotool key Tab Tab
xdotool type --delay 30 "Grace"
xdotool key Tab
xdotool type --delay 30 "Birthday"
sleep 0.5
import -window "$EDITOR" "$EDITOR_SHOT" || fail "no screenshot of the editor"
[ "$(xdotool getwindowname "$EDITOR")" = "Annual Event..." ] || fail "the new event is not an annual event"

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
