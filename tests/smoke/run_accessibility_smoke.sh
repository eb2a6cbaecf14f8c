#!/usr/bin/env bash
# What a screen reader finds of knot, read through AT-SPI under Xvfb on a session bus of its own:
# the list's lines as knot --list prints them, the header's date and clock and the quotation, the
# toolbar buttons by their tips; the editor's edit boxes by their labels, its kind buttons as
# radio buttons and its browse buttons by what they do; no part on screen of the main window (with
# and without quotations), the editor and its Event List and Search For, Preferences, Day To View,
# the calendar, the events-list chooser, the About box or the event detail without a name.
# Screenshots kept.
# Usage: run_accessibility_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
. "$(dirname "$0")/smoke_lib.sh" accessibility-smoke "$@"
CHECK="$(dirname "$0")/atspi_check.py"
require_tools dbus-run-session /usr/libexec/at-spi-bus-launcher
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed (scripts/install-deps.sh)"
copy_program
require_demo_events
# Tuesday 29 December 2026: the trash day and the dentist today, then the coming events.
DAY='@2026-12-29 09:00:00'
set_day "$DAY"
list_to knot-accessibility-listing.txt
printf '%s\n' "$LISTING" > "$WORK/listing.txt"
start_xvfb

# The rest runs on a session bus of its own with its accessibility bus; Qt exposes its tree
# without waiting for a screen reader to ask.
export -f fail wait_until find_window find_window_matching knot_windows window_picture wait_drawn \
    windows_changed_from menu press actions_menu screenshot launch_knot find_splash wait_splash \
    wait_windows_gone wait_window_gone
# The inner shell runs knot on the day as ON_DAY does (an array, which no environment carries).
ON_DAY_PRELOAD=${ON_DAY[1]} ON_DAY_TIME=${ON_DAY[2]}
export WORK ARTIFACTS SMOKE_NAME CHECK ON_DAY_PRELOAD ON_DAY_TIME
dbus-run-session -- bash -c '
    set -uo pipefail
    /usr/libexec/at-spi-bus-launcher --launch-immediately > "$WORK/atspi.log" 2>&1 &
    ON_DAY=(env "$ON_DAY_PRELOAD" "$ON_DAY_TIME")
    launch_knot QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    trap "kill $KNOT_PID 2>/dev/null" EXIT
    wait_splash
    screenshot "$MAIN" "$ARTIFACTS/knot-accessibility-main.png" "the main window"
    /usr/bin/python3 "$CHECK" main "$WORK/listing.txt" || fail "the main window as a screen reader finds it"
    # The dialog named $1, walked whole (its screenshot kept as $2), then closed by Escape.
    names_of() {
        local title=$1 shot=$2 dialog
        dialog=$(find_window "$(printf "%s" "$title" | sed "s/[.]/\\\\./g")" 50) || fail "no window $title"
        wait_drawn "$dialog"
        screenshot "$dialog" "$ARTIFACTS/$shot" "$title"
        /usr/bin/python3 "$CHECK" names "$title" || fail "$title has parts without a name"
        press "$dialog" Escape
        wait_windows_gone "^$(printf "%s" "$title" | sed "s/[.]/\\\\./g")\$" 50 || fail "Escape did not close $title"
    }
    actions_menu e
    EDITOR=$(find_window_matching "Event\.\.\.\$" 50) || fail "the event editor did not open"
    wait_drawn "$EDITOR"
    screenshot "$EDITOR" "$ARTIFACTS/knot-accessibility-editor.png" "the event editor"
    /usr/bin/python3 "$CHECK" editor || fail "the editor as a screen reader finds it"
    /usr/bin/python3 "$CHECK" names "Event..." suffix || fail "the editor has parts without a name"
    # The editor'"'"'s pickers: Choose (the Event List) and Search For.
    press "$EDITOR" alt+c
    names_of "Event List" knot-accessibility-event-list.png
    press "$EDITOR" alt+s
    names_of "Search For..." knot-accessibility-search.png
    press "$EDITOR" Escape
    wait_windows_gone "Event\.\.\.\$" 50 || fail "Escape did not close the untouched editor"
    /usr/bin/python3 "$CHECK" names "Knot! Keepmind! for Windows" || fail "the main window has parts without a name"
    menu "$MAIN" alt+o p
    names_of "Preferences" knot-accessibility-preferences.png
    actions_menu v
    names_of "Day To View" knot-accessibility-day-to-view.png
    press "$MAIN" F2
    names_of "Calendar" knot-accessibility-calendar.png
    menu "$MAIN" alt+f o
    names_of "Load or Create Events List" knot-accessibility-chooser.png
    menu "$MAIN" alt+h a
    names_of "About Knot! Keepmind!" knot-accessibility-about.png
    # The event detail of the selected line (its caption names the kind of event).
    press "$MAIN" Return
    DETAIL=$(find_window_matching "^This .*Event" 50) || fail "Enter opened no event detail"
    names_of "$(xdotool getwindowname "$DETAIL")" knot-accessibility-detail.png
    # With the quotations off, the empty quotation line is no nameless stop.
    menu "$MAIN" alt+o s
    /usr/bin/python3 "$CHECK" names "Knot! Keepmind! for Windows" || fail "the main window without quotations has parts without a name"
    screenshot "$MAIN" "$ARTIFACTS/knot-accessibility-main-no-quotes.png" "the main window without quotations"
' || fail "the accessible tree"
echo "accessibility-smoke: passed"
