#!/usr/bin/env bash
# The desktop entries setup writes, run as a desktop would: each passes desktop-file-validate
# without a word and names an icon that exists; "Knot!", "Read Me" and "Using KNOT!" open windows
# whose WM_CLASS is the entries' StartupWMClass; the notifier's autostart entry runs KNOT.EXE --notify and which carry an icon; Read Me shows README.DOC
# as text (the window's text itself is checked by the windowing tests). Screenshots kept.
# Usage: run_desktop_smoke.sh DIST_DIR ARTIFACT_DIR
set -uo pipefail
DIST_DIR=$1
. "$(dirname "$0")/smoke_lib.sh" desktop-smoke "$@"
require_tools desktop-file-validate xprop
# Tuesday 19 May 2026, 09:41: a day whose demonstration events bring no message box at start-up.
set_day '@2026-05-19 09:41:00'
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
mkdir -p "$HOME"
"$DIST_DIR/setup" --install "$HOME/KNOT4W" --autostart once > "$WORK/setup.out" 2>&1 ||
    fail "setup --install failed: $(cat "$WORK/setup.out")"

entries=("$XDG_CONFIG_HOME"/autostart/*.desktop "$XDG_DATA_HOME"/applications/fernware-knot/*.desktop)
# The window's and the notifier's autostart entries, and the three of the menu.
[ ${#entries[@]} -eq 5 ] || fail "setup wrote ${#entries[@]} entries, want 5: ${entries[*]}"
key() { sed -n "s/^$2=//p" "$1" | head -n 1; }
for entry in "${entries[@]}"; do
    said=$(desktop-file-validate "$entry" 2>&1)
    [ -z "$said" ] || fail "desktop-file-validate on $entry: $said"
    icon=$(key "$entry" Icon)
    [ -n "$icon" ] && [ -s "$icon" ] || fail "$entry names no icon that exists ('$icon')"
    [ "$(key "$entry" StartupWMClass)" = knot ] || fail "$entry has StartupWMClass '$(key "$entry" StartupWMClass)'"
done

notifier_exec=$(key "$XDG_CONFIG_HOME/autostart/fernware-knot-reminders.desktop" Exec)
[[ $notifier_exec == *'/KNOT.EXE'*' --notify' ]] || fail "the notifier's autostart entry runs '$notifier_exec'"
start_xvfb
# The WM_CLASS of the window $1 (its class, the second of the two names), and whether it has an icon.
window_class() { xprop -id "$1" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p'; }
has_icon() { xprop -id "$1" _NET_WM_ICON | grep -q 'Icon ('; }
# Runs the Exec line of the entry $1 (setup writes plain double-quoted arguments), waits for the
# window named $2 and for it to be drawn (with $4 "main", for the splash window to go first, as
# wait_splash waits), checks its class and icon and keeps its screenshot as $3.
run_entry() {
    local entry=$1 name=$2 shot=$3 main=${4:-} window
    eval "set -- $(key "$entry" Exec)"
    (cd "$HOME" && exec "${ON_DAY[@]}" "$@") >"$WORK/knot.out" 2>"$WORK/knot.err" &
    KNOT_PID=$!
    window=$(find_window "$name" 150) || fail "$entry: no window named '$name'"
    if [ "$main" = main ]; then
        MAIN=$window
        find_splash
        wait_splash
    else
        wait_drawn "$window" || fail "$entry: the window '$name' was not drawn"
    fi
    [ "$(window_class "$window")" = knot ] || fail "$entry: the window's class is '$(window_class "$window")', not knot"
    has_icon "$window" || fail "$entry: the window '$name' carries no icon"
    screenshot "$window" "$ARTIFACTS/$shot" "$name"
}
folder="$XDG_DATA_HOME/applications/fernware-knot"

run_entry "$folder/read-me.desktop" README.DOC knot-desktop-readme.png
press "$(find_window README.DOC 10)" Escape
wait "$KNOT_PID" || fail "the Read Me window ended with an error"

run_entry "$folder/using-knot.desktop" "Knot! Keepmind! Help" knot-desktop-help.png
press "$(find_window "Knot! Keepmind! Help" 10)" Escape
wait "$KNOT_PID" || fail "the help window ended with an error"

run_entry "$folder/knot.desktop" "Knot! Keepmind! for Windows" knot-desktop-main.png main
kill "$KNOT_PID"
wait "$KNOT_PID" 2>/dev/null
KNOT_PID=""
echo "desktop-smoke: passed"
