#!/usr/bin/env bash
# Smoke test of help inside knot's dialogs in a real X window: from each dialog (F1 at scale 1, its Help button at scale 2; F1 in the calendar) the help window comes up over it with the keyboard in its text, Page Down scrolls a long topic at once, and Escape there closes it and not the dialog; fixed-size windows offer no maximizing; at scale 1 and 2; screenshots kept.
# Usage: run_help_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" help-smoke "$@"
HELP_TITLE="Knot! Keepmind! Help"
require_tools xwininfo xprop convert
set_day '@2026-05-19 09:41:00'
start_xvfb

# The dialog window $1 (named $2 in messages) is up: the keys $3 ... ask for its help. The help
# window must come up with the keyboard focus; Escape typed then (to whatever has the focus)
# must close the help window and leave the dialog open; a second Escape closes the dialog.
# With HELP_SCROLLS=1 the topic is longer than the window: Page Down, the first key typed into
# the help window, must scroll it.
help_from() {
    local dialog=$1 name=$2 shot=$3
    shift 3
    offers_fixed_size_only "$dialog" || fail "$name: offers resizing or maximizing ($(xprop -id "$dialog" _MOTIF_WM_HINTS))"
    # The dialog itself, to look at its texts.
    wait_drawn "$dialog"
    screenshot "$dialog" "$ARTIFACTS/${shot/knot-help-/knot-dialog-}" "$name"
    press "$dialog" "$@"
    local help
    help=$(find_window "$HELP_TITLE" 50) || fail "$name: no help window"
    wait_drawn "$help"
    screenshot root "$ARTIFACTS/$shot" "the help window over $name"
    local focus
    focus=$(xdotool getwindowfocus)
    [ "$focus" = "$help" ] || fail "$name: the keyboard is on window $focus, not on the help window $help"
    # Page Down scrolls the topic; Escape from there closes the help window.
    screenshot "$help" "$WORK/help-top.png" "the help window over $name"
    xdotool key Next
    if [ -n "${HELP_SCROLLS:-}" ]; then
        local scrolled="$ARTIFACTS/${shot%.png}-page-down.png"
        help_moved() {
            import -window "$help" "$scrolled" 2>/dev/null || return 1
            ! cmp -s <(convert "$WORK/help-top.png" rgb:-) <(convert "$scrolled" rgb:-)
        }
        wait_until 30 help_moved || fail "$name: Page Down in the help window did not scroll its topic"
    fi
    xdotool key Escape
    wait_window_gone "$HELP_TITLE" 30 || fail "$name: Escape did not reach the help window"
    wait_drawn "$dialog"
    xwininfo -id "$dialog" 2>/dev/null | grep -q "Map State: IsViewable" || fail "$name: the dialog closed with its help window"
    press "$dialog" Escape
}

for scale in 1 2; do
    # F1 at scale 1, the Help button (Alt+H) at scale 2.
    HELP_KEY=F1
    [ "$scale" = 2 ] && HELP_KEY=alt+h
    copy_program
    # Appointments of 17 May, missed since the last run on 15 May, bring the dialog at start.
    /usr/bin/python3 - "$WORK/program/KNOTAN.DBF" <<'PY' || fail "python3-dbf could not add an appointment"
import sys, dbf
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_WRITE)
table.append({"name": "Dr. Lee", "event": "Root Canal", "type": 3, "day": 17, "month": 5,
              "minutes": 14, "hours": 30, "startyr": 2026})
table.close()
PY
    mkdir -p "$XDG_CONFIG_HOME/knot"
    printf '[KNOT]\nLstMo=5\nLstDa=15\nLstYe=2026\n' > "$(knot_ini)"
    launch_knot QT_SCALE_FACTOR=$scale
    DIALOG=$(find_window "Oh Knot!" 80) || fail "scale $scale: the missed-appointments dialog did not appear"
    offers_fixed_size_only "$MAIN" || fail "the main window offers resizing or maximizing ($(xprop -id "$MAIN" _MOTIF_WM_HINTS))"
    wait_drawn "$DIALOG"
    help_from "$DIALOG" "the missed appointments" "knot-help-missed-x$scale.png" "$HELP_KEY"
    wait_window_gone "Oh Knot!" 30 || fail "scale $scale: the missed-appointments dialog stayed"
    wait_drawn "$MAIN"

    press "$MAIN" F2
    DIALOG=$(find_window "Calendar" 50) || fail "scale $scale: F2 opened no calendar"
    help_from "$DIALOG" "the calendar" "knot-help-calendar-x$scale.png" F1
    wait_window_gone "Calendar" 30 || fail "scale $scale: the calendar stayed"

    press "$MAIN" Return
    DIALOG=$(find_window_matching "^This .*Event" 50) || fail "scale $scale: Enter opened no event detail"
    help_from "$DIALOG" "the event detail" "knot-help-detail-x$scale.png" "$HELP_KEY"

    menu "$MAIN" alt+o p
    DIALOG=$(find_window "Preferences" 50) || fail "scale $scale: no Preferences"
    help_from "$DIALOG" "the preferences" "knot-help-preferences-x$scale.png" "$HELP_KEY"
    wait_window_gone "Preferences" 30 || fail "scale $scale: Preferences stayed"

    menu "$MAIN" alt+f o
    DIALOG=$(find_window "Load or Create Events List" 50) || fail "scale $scale: no events-list chooser"
    help_from "$DIALOG" "the events-list chooser" "knot-help-chooser-x$scale.png" "$HELP_KEY"
    wait_window_gone "Load or Create Events List" 30 || fail "scale $scale: the chooser stayed"

    actions_menu e
    DIALOG=$(find_window_matching " Event\.\.\.$" 50) || fail "scale $scale: no event editor"
    # Choose: the list has the keyboard, a typed letter finds its line.
    press "$DIALOG" alt+c
    CHOOSE=$(find_window "Event List" 50) || fail "scale $scale: Choose opened no list"
    wait_drawn "$CHOOSE"
    picture=$(window_picture "$CHOOSE")
    xdotool key w
    wait_changed "$CHOOSE" "$picture" || fail "scale $scale: w chose no line in the Choose list"
    screenshot "$CHOOSE" "$ARTIFACTS/knot-choose-w-x$scale.png" "the Choose list"
    HELP_SCROLLS=1 help_from "$CHOOSE" "the Choose list" "knot-help-choose-x$scale.png" "$HELP_KEY"
    wait_window_gone "Event List" 30 || fail "scale $scale: the Choose list stayed"
    # &Age on the anniversary shown: the Year Finder; &Search: Search For.
    press "$DIALOG" alt+a
    FINDER=$(find_window "Year Finder" 50) || fail "scale $scale: Age opened no Year Finder"
    HELP_SCROLLS=1 help_from "$FINDER" "the Year Finder" "knot-help-yearfinder-x$scale.png" "$HELP_KEY"
    wait_window_gone "Year Finder" 30 || fail "scale $scale: the Year Finder stayed"
    press "$DIALOG" alt+s
    SEARCH=$(find_window "Search For\.\.\." 50) || fail "scale $scale: Search opened no Search For"
    help_from "$SEARCH" "Search For" "knot-help-search-x$scale.png" "$HELP_KEY"
    wait_window_gone "Search For\.\.\." 30 || fail "scale $scale: Search For stayed"
    HELP_SCROLLS=1 help_from "$DIALOG" "the event editor" "knot-help-editor-x$scale.png" "$HELP_KEY"
    wait_windows_gone " Event\.\.\.$" 30 || fail "scale $scale: the editor stayed"

    actions_menu v
    DIALOG=$(find_window "Day To View" 50) || fail "scale $scale: no Day To View"
    # Its Help button has no mnemonic: F1 at both scales.
    help_from "$DIALOG" "Day To View" "knot-help-day-to-view-x$scale.png" F1
    wait_window_gone "Day To View" 30 || fail "scale $scale: Day To View stayed"

    # Day To View: Set To Today by the keyboard, then Enter ends it with OK.
    actions_menu v
    DIALOG=$(find_window "Day To View" 50) || fail "scale $scale: no Day To View"
    press "$DIALOG" shift+Tab
    xdotool key space
    wait_drawn "$DIALOG"
    screenshot "$DIALOG" "$ARTIFACTS/knot-day-to-view-today-x$scale.png" "Day To View after Set To Today"
    xdotool key Return
    wait_window_gone "Day To View" 30 || fail "scale $scale: Enter after Set To Today did not end Day To View"

    exit_by_file_menu "$MAIN"
done
echo "help smoke: passed; screenshots in $ARTIFACTS/knot-help-*-x1.png and -x2.png"
