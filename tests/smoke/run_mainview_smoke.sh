#!/usr/bin/env bash
# Smoke test of knot's main view in a real X window: the demonstration events of one fixed day, drawn with their pictures; screenshot kept.
# Usage: run_mainview_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" mainview-smoke "$@"
SHOT="$ARTIFACTS/knot-mainview.png"
require_tools convert identify

# A copy of the program directory with its demonstration events, and settings of its own.
copy_program
require_demo_events

# Tuesday 19 May 2026, 09:41, with the clock running on from there: today brings Mom and Dad's
# wedding anniversary and the trash day; the coming days the piano class, the water bill, ...
set_day '@2026-05-19 09:41:00'

# What the window must show, as knot --list prints the same build.
list_to knot-mainview-list.txt
require_text "$LISTING" "knot --list does not show" "Tuesday, 05/19/2026" "***   TODAY   ***" \
    "Mom and Dad's 56th Wedding Anniversary" "05/19  Trash Day" "***   Coming In The Next 21 days... ***" \
    "05/21  Emma's Piano Class"
# The listing's build marked nothing and wrote nothing that the window's build would miss, but
# start the window from a fresh copy all the same.
copy_program

start_xvfb
# A key ends the splash window's phase (start_knot); then the day sound and the list as drawn.
start_knot
screenshot "$MAIN" "$SHOT" "the main window"

# The frame fits the form: 330 x 166 dialog units of 6 x 13 pixels' base units, plus the bars.
read -r width height < <(identify -format '%w %h' "$SHOT")
[ "$width" -ge 495 ] && [ "$height" -ge 270 ] || fail "the main window is ${width}x${height}, smaller than its form"

require_colour "$SHOT" 'rgb(0,0,255)' 150 "the headings are not drawn in blue (%d blue pixels; the toolbar has 20)"
# The pictures of the lines: olive shades the coins, the note and the rings (the toolbar has
# 36 olive pixels); the selected first line, Mom and Dad's rings, is drawn inverted, so its
# olive shows as (127, 127, 255), which nothing else has.
require_colour "$SHOT" 'rgb(128,128,0)' 100 "the pictures of the list are missing (%d olive pixels)"
require_colour "$SHOT" 'rgb(127,127,255)' 20 "the selected line is not drawn inverted (%d inverted olive pixels)"

# File, Exit: the end of the run writes the date of this run and the next quotation.
exit_by_file_menu "$MAIN"
for want in LstMo=5 LstDa=19 LstYe=2026 qtNum=2; do
    ini_has "$want" || fail "KNOT.INI lacks $want after the run"
done
echo "mainview smoke: passed; screenshot in $SHOT"
