#!/usr/bin/env bash
# Smoke test of setup in a real X window, all by the keyboard: install with the once-a-day start,
# a folder name refused with its reason, uninstall (keeping the events list at its question), an
# installation aborted in the copy, one
# whose copy fails, one that finds another program's entry in its place, an uninstall that
# deletes the events list (Yes), and an uninstall with nothing installed; screenshots of the
# backdrop and of every dialog kept.
# Usage: run_setup_smoke.sh DIST_DIR ARTIFACT_DIR
set -uo pipefail
DIST_DIR=$1
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" setup-smoke "$@"
require_tools desktop-file-validate xwininfo
# The installed program runs on a day of its own (setup itself reads no clock).
set_day '@2026-05-19 09:41:00'

# A copy of the distribution whose README.DOC is a pipe: the copy waits there until the test
# feeds it, so the copy dialog can be seen in the middle of its work.
cp -r "$DIST_DIR" "$WORK/dist" || fail "no distribution in $DIST_DIR"
[ -x "$WORK/dist/setup" ] || fail "no setup in $DIST_DIR"
mv "$WORK/dist/README.DOC" "$WORK/README.DOC.real"
mkfifo "$WORK/dist/README.DOC"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

start_xvfb

# Waits up to $3 tenths of a second for a visible window named exactly $1 other than $2; prints its id.
find_other_window() {
    local name=$1 old=$2 tries=$3 id
    for _ in $(seq 1 "$tries"); do
        for id in $(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null); do
            [ "$id" != "$old" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# Starts setup from the copy of the distribution and waits for its first dialog (102); sets
# KNOT_PID and OPTIONS. $1, if given, tells the run in the message.
start_setup() {
    "$WORK/dist/setup" >"$WORK/setup.out" 2>"$WORK/knot.err" &
    KNOT_PID=$!
    OPTIONS=$(find_window "Fernware Installation" 150) || fail "dialog 102 did not appear${1:+ for $1}"
}

# ---- Installation with the once-a-day start.
start_setup
find_window "Fernware Setup" 10 >/dev/null || fail "the backdrop window is not there"
wait_drawn "$(find_window "Fernware Setup" 10)"
screenshot root "$ARTIFACTS/setup-backdrop.png" "the backdrop"
# The once-a-day start is preselected; OK is the default button.
press "$OPTIONS" Return
DIR=$(find_other_window "Fernware Installation" "$OPTIONS" 50) || fail "dialog 106 did not appear"
wait_drawn "$DIR"
import -window root "$ARTIFACTS/setup-directory.png"
# A name with a double quote is refused, and the message says why; the dialog stays for another.
press "$DIR" ctrl+a
xdotool type --delay 20 'C:\say "hi"'
xdotool key Return
REFUSAL=$(find_other_window "Fernware Installation" "$DIR" 50) || fail "the name with a double quote was not refused with a message"
wait_drawn "$REFUSAL"
import -window root "$ARTIFACTS/setup-directory-refused.png"
press "$REFUSAL" Return
wait_until 50 sh -c "! xwininfo -id $REFUSAL 2>/dev/null | grep -q IsViewable" || fail "the refusal did not close with Enter"
xwininfo -id "$DIR" 2>/dev/null | grep -q IsViewable || fail "the directory dialog closed on a refused name"
[ -e "$HOME/say \"hi\"" ] && fail "a directory was made for the refused name"
press "$DIR" ctrl+a
xdotool type --delay 20 'C:\KNOT4W'
xdotool key Return

COPY=$(find_window "Copying Files" 50) || fail "the copy dialog did not appear"
wait_drawn "$COPY"
kill -0 "$KNOT_PID" 2>/dev/null || fail "setup ended during the copy"
screenshot root "$ARTIFACTS/setup-copy.png" "the copy dialog"
cat "$WORK/README.DOC.real" >"$WORK/dist/README.DOC"

DONE=$(find_other_window "Fernware Installation" "$DIR" 100) || fail "dialog 104 did not appear"
wait_drawn "$DONE"
import -window root "$ARTIFACTS/setup-installed.png"
press "$DONE" Return
wait_program_end setup

INSTALLED="$HOME/KNOT4W"
[ "$(ls "$INSTALLED" | wc -l)" -eq 13 ] || fail "not the twelve files and the record in $INSTALLED: $(ls "$INSTALLED")"
[ -f "$INSTALLED/KNOTSETUP.LST" ] || fail "no record of the copies in $INSTALLED"
cmp -s "$WORK/README.DOC.real" "$INSTALLED/README.DOC" || fail "README.DOC was not copied whole"
cmp -s "$DIST_DIR/KNOT.EXE" "$INSTALLED/KNOT.EXE" || fail "KNOT.EXE differs from the distribution's"
[ -x "$INSTALLED/KNOT.EXE" ] || fail "KNOT.EXE is not executable"
grep -qx "Exec=$INSTALLED/KNOT.EXE ONCE" "$XDG_CONFIG_HOME/autostart/fernware-knot.desktop" ||
    fail "the autostart entry does not start KNOT.EXE ONCE"
grep -qx "RemoveFrom=$INSTALLED" "$XDG_CONFIG_HOME/knot/KNOT.INI" || fail "KNOT.INI has no RemoveFrom"
for entry in "$XDG_CONFIG_HOME"/autostart/*.desktop "$XDG_DATA_HOME"/applications/fernware-knot/*.desktop \
    "$XDG_DATA_HOME"/desktop-directories/*.directory; do
    desktop-file-validate "$entry" >"$WORK/validate.out" 2>&1 || fail "$entry: $(cat "$WORK/validate.out")"
done
# The installed program answers from its new place, and "Using KNOT!" opens its help window.
"${ON_DAY[@]}" "$INSTALLED/KNOT.EXE" --version >/dev/null 2>&1 || fail "the installed KNOT.EXE does not run"
help_exec=$(sed -n 's/^Exec=//p' "$XDG_DATA_HOME/applications/fernware-knot/using-knot.desktop")
[ "$help_exec" = "$INSTALLED/KNOT.EXE --help-window" ] || fail "Using KNOT! runs '$help_exec'"
"${ON_DAY[@]}" "$INSTALLED/KNOT.EXE" --help-window >"$WORK/help.out" 2>"$WORK/knot.err" &
KNOT_PID=$!
find_window "Knot! Keepmind! Help" 100 >/dev/null || fail "knot --help-window opened no help window"
wait_drawn "$(find_window "Knot! Keepmind! Help" 10)"
import -window root "$ARTIFACTS/setup-help-window.png"
kill "$KNOT_PID"
wait "$KNOT_PID" 2>/dev/null
KNOT_PID=""

# ---- Uninstallation: the fourth radio button, chosen with the arrow keys.
start_setup "uninstalling"
press "$OPTIONS" Down Down Down
wait_drawn "$OPTIONS"
import -window root "$ARTIFACTS/setup-uninstall-choice.png"
press "$OPTIONS" Return
# The question names the events list; Enter answers No, which keeps it.
ASK=$(find_other_window "Fernware Installation" "$OPTIONS" 100) || fail "no question about the events list"
wait_drawn "$ASK"
import -window root "$ARTIFACTS/setup-events-question.png"
press "$ASK" Return
KEPT=$(find_other_window "Fernware Installation" "$ASK" 100) || fail "no message saying where the events list stays"
wait_drawn "$KEPT"
import -window root "$ARTIFACTS/setup-events-kept.png"
press "$KEPT" Return
DONE=$(find_other_window "Fernware Installation" "$KEPT" 100) || fail "dialog 107 did not appear"
wait_drawn "$DONE"
import -window root "$ARTIFACTS/setup-uninstalled.png"
press "$DONE" Return
wait_program_end setup

[ "$(ls -A "$INSTALLED" | tr '\n' ' ')" = "KNOTAN.DBF KNOTAN.DBT " ] ||
    fail "not just the events list left in $INSTALLED: $(ls -A "$INSTALLED")"
[ -e "$XDG_CONFIG_HOME/knot/KNOT.INI" ] && fail "KNOT.INI is still there"
left=$(find "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -type f \( -name '*.desktop' -o -name '*.directory' -o -name '*.menu' \))
[ -z "$left" ] || fail "entries left after uninstalling: $left"
# ---- An installation aborted in the copy: Escape asks, Abort (the default) stops the copy after
# the current file, and neither entries nor KNOT.INI are written.
start_setup "the aborted run"
press "$OPTIONS" Return
DIR=$(find_other_window "Fernware Installation" "$OPTIONS" 50) || fail "dialog 106 did not appear for the aborted run"
press "$DIR" Return
COPY=$(find_window "Copying Files" 50) || fail "the copy dialog did not appear for the aborted run"
wait_drawn "$COPY"
press "$COPY" Escape
cat "$WORK/README.DOC.real" >"$WORK/dist/README.DOC"
# Dialog 109 has no caption: it is setup's visible window that is neither the backdrop nor the copy dialog.
BACKDROP=$(find_window "Fernware Setup" 10) || fail "no backdrop in the aborted run"
ASK=""
for _ in $(seq 1 50); do
    for id in $(xdotool search --onlyvisible --pid "$KNOT_PID" 2>/dev/null); do
        [ "$id" != "$BACKDROP" ] && [ "$id" != "$COPY" ] && ASK=$id
    done
    [ -n "$ASK" ] && break
    sleep 0.1
done
[ -n "$ASK" ] || fail "Escape in the copy dialog did not ask whether to abort"
wait_drawn "$ASK"
import -window root "$ARTIFACTS/setup-abort.png"
press "$ASK" Return
wait_program_end setup
[ -e "$XDG_CONFIG_HOME/knot/KNOT.INI" ] && fail "an aborted installation wrote KNOT.INI"
left=$(find "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -type f \( -name '*.desktop' -o -name '*.directory' -o -name '*.menu' \))
[ -z "$left" ] || fail "an aborted installation made entries: $left"
# Nothing of the aborted copy stays; the events list kept earlier is as it was.
[ "$(ls -A "$INSTALLED" | tr '\n' ' ')" = "KNOTAN.DBF KNOTAN.DBT " ] ||
    fail "the aborted copy left files in $INSTALLED: $(ls -A "$INSTALLED")"

# ---- An installation whose copy fails: README.DOC can not be read. Setup says so, and nothing of
# the copy, no entry and no KNOT.INI stay.
rm -f "$WORK/dist/README.DOC"
mkdir "$WORK/dist/README.DOC"
start_setup "the failing run"
press "$OPTIONS" Return
DIR=$(find_other_window "Fernware Installation" "$OPTIONS" 50) || fail "dialog 106 did not appear for the failing run"
press "$DIR" Return
FAILED=$(find_window "Error" 100) || fail "no message about the failed installation"
wait_drawn "$FAILED"
import -window root "$ARTIFACTS/setup-install-failed.png"
press "$FAILED" Return
wait_program_end setup
[ -e "$XDG_CONFIG_HOME/knot/KNOT.INI" ] && fail "a failed installation wrote KNOT.INI"
left=$(find "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -type f \( -name '*.desktop' -o -name '*.directory' -o -name '*.menu' \))
[ -z "$left" ] || fail "a failed installation made entries: $left"
[ "$(ls -A "$INSTALLED" | tr '\n' ' ')" = "KNOTAN.DBF KNOTAN.DBT " ] ||
    fail "the failed copy left files in $INSTALLED: $(ls -A "$INSTALLED")"
rmdir "$WORK/dist/README.DOC"
cp "$WORK/README.DOC.real" "$WORK/dist/README.DOC"

# ---- An entry of another program where setup puts its "Read Me": reported, and left as it was.
mkdir -p "$XDG_DATA_HOME/applications/fernware-knot"
FOREIGN="$XDG_DATA_HOME/applications/fernware-knot/read-me.desktop"
printf '[Desktop Entry]\nType=Application\nName=Read Me\nExec=someone-elses-reader\n' >"$FOREIGN"
cp "$FOREIGN" "$WORK/foreign.desktop"
start_setup "the run with another program's entry"
press "$OPTIONS" Return
DIR=$(find_other_window "Fernware Installation" "$OPTIONS" 50) || fail "dialog 106 did not appear with another program's entry"
press "$DIR" Return
WARN=$(find_other_window "Fernware Installation" "$DIR" 100) || fail "no message about the other program's entry"
wait_drawn "$WARN"
import -window root "$ARTIFACTS/setup-foreign-entry.png"
press "$WARN" Return
DONE=$(find_other_window "Fernware Installation" "$WARN" 100) || fail "dialog 104 did not appear after the message"
press "$DONE" Return
wait_program_end setup
cmp -s "$FOREIGN" "$WORK/foreign.desktop" || fail "setup replaced another program's entry"
grep -qx "RemoveFrom=$INSTALLED" "$XDG_CONFIG_HOME/knot/KNOT.INI" || fail "no RemoveFrom after the installation"
# Uninstalling again, now with Yes (Alt+Y) to the question: the events list goes too, and so
# does the directory; the other program's entry stays.
start_setup "the uninstall that deletes the events"
press "$OPTIONS" Down Down Down
press "$OPTIONS" Return
ASK=$(find_other_window "Fernware Installation" "$OPTIONS" 100) || fail "no question about the events list the second time"
press "$ASK" alt+y
DONE=$(find_other_window "Fernware Installation" "$ASK" 100) || fail "dialog 107 did not appear after Yes"
wait_drawn "$DONE"
import -window root "$ARTIFACTS/setup-uninstalled-with-events.png"
press "$DONE" Return
wait_program_end setup
[ -e "$INSTALLED" ] && fail "the installation directory stayed after Yes: $(ls -A "$INSTALLED")"
cmp -s "$FOREIGN" "$WORK/foreign.desktop" || fail "uninstalling removed another program's entry"
rm -rf "$XDG_DATA_HOME/applications/fernware-knot"

# ---- Uninstalling with nothing installed: "Can Not Uninstall".
start_setup "the last run"
press "$OPTIONS" Down Down Down
press "$OPTIONS" Return
DONE=$(find_other_window "Fernware Installation" "$OPTIONS" 100) || fail "dialog 108 did not appear"
wait_drawn "$DONE"
import -window root "$ARTIFACTS/setup-cannot-uninstall.png"
press "$DONE" Return
wait_program_end setup
echo "setup-smoke: passed; screenshots in $ARTIFACTS/setup-*.png"
