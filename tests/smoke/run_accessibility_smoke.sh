#!/usr/bin/env bash
# What a screen reader finds of knot, read through AT-SPI under Xvfb on a session bus of its own:
# the list's lines as knot --list prints them, the header's date and clock and the quotation, the
# toolbar buttons by their tips; the editor's edit boxes by their labels and its kind buttons as
# radio buttons. Screenshots kept.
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
    windows_changed_from menu press actions_menu screenshot launch_knot find_splash wait_splash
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
    actions_menu e
    EDITOR=$(find_window_matching "Event\.\.\.\$" 50) || fail "the event editor did not open"
    wait_drawn "$EDITOR"
    screenshot "$EDITOR" "$ARTIFACTS/knot-accessibility-editor.png" "the event editor"
    /usr/bin/python3 "$CHECK" editor || fail "the editor as a screen reader finds it"
' || fail "the accessible tree"
echo "accessibility-smoke: passed"
