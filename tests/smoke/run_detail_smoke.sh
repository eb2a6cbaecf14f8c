#!/usr/bin/env bash
# Smoke test of the event detail in a real X window: a double click on an event line, the detail in its colour with its picture, Print through the print dialog into a PDF; screenshots and the PDF kept.
# Usage: run_detail_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" detail-smoke "$@"
require_tools convert pdftotext
copy_program
# The print dialog offers a PDF file in the home directory, named after the job.
export HOME="$WORK/home"
mkdir -p "$HOME"
PDF="$HOME/Knot! Keepmind! event.pdf"

# Tuesday 19 May 2026, 09:41: the first line of today, selected, is Mom and Dad's anniversary.
set_day '@2026-05-19 09:41:00'

# The whole list printed from the terminal, kept beside the printed event.
in_program ./knot --print --all --output "$ARTIFACTS/knot-list.pdf" || fail "knot --print failed"
pdftotext -layout -fixed 6.0675 "$ARTIFACTS/knot-list.pdf" "$ARTIFACTS/knot-list-pdf.txt" || fail "knot --print wrote no PDF"
grep -qF "Mom and Dad's 56th Wedding Anniversary" "$ARTIFACTS/knot-list-pdf.txt" || fail "the printed list lacks today's event"
# That run changed nothing a window would miss; start the window from a fresh copy all the same.
copy_program

start_xvfb
start_knot

# The selected line is drawn inverted: its rows are black at the list's right side.
screenshot "$MAIN" "$WORK/main.png" "the main window"
rows=$(convert "$WORK/main.png" -crop 1x400+470+0 +repage txt:- | grep '#000000' | cut -d, -f2 | cut -d: -f1)
[ -n "$rows" ] || fail "no selected line in the list"
first=$(printf '%s\n' "$rows" | head -n 1)
last=$(printf '%s\n' "$rows" | tail -n 1)
xdotool mousemove --window "$MAIN" 200 $(((first + last) / 2)) click --repeat 2 --delay 100 1

DETAIL=$(find_window "This Annual Event:  Tuesday, 05/19/2026" 50) || fail "no event detail after the double click"
wait_drawn "$DETAIL"
SHOT="$ARTIFACTS/knot-detail.png"
screenshot "$DETAIL" "$SHOT" "the event detail"
require_colour "$SHOT" 'rgb(255,255,128)' 10000 "the detail is not in its first colour (%d pale yellow pixels)"
require_colour "$SHOT" 'rgb(128,128,0)' 10 "the rings of the wedding picture are missing (%d olive pixels)"
magenta=$(count_colour "$SHOT" 'rgb(255,0,255)')
[ "$magenta" -eq 0 ] || fail "the picture's background colour shows ($magenta magenta pixels)"

# Print: the platform's print dialog, which offers a PDF file when there is no printer.
press "$DETAIL" alt+p
PRINT=$(find_window "Print" 50) || fail "no print dialog after Print"
wait_drawn "$PRINT"
screenshot "$PRINT" "$ARTIFACTS/knot-detail-print-dialog.png" "the print dialog"
press "$PRINT" alt+o
wait_drawn "$PRINT"
screenshot "$PRINT" "$ARTIFACTS/knot-detail-print-options.png" "the print options"
press "$PRINT" alt+o
press "$PRINT" Return
# The PDF is whole once it ends with its end-of-file marker.
pdf_whole() { tail -c 32 "$PDF" 2>/dev/null | grep -q '%%EOF'; }
wait_until 50 pdf_whole || fail "no whole PDF after printing: $(ls "$HOME")"
cp "$PDF" "$ARTIFACTS/knot-detail.pdf"
printed=$(pdftotext -layout -fixed 6.0675 "$PDF" -)
printf '%s\n' "$printed" > "$ARTIFACTS/knot-detail-pdf.txt"
require_text "$printed" "the printed event lacks" "Knot! Keepmind! Things to remember..." \
    "This Annual Event:  Tuesday, 05/19/2026" "Mom and Dad's 56th Wedding Anniversary"

# The same print under a file size limit that cuts the PDF short: knot says so, and the earlier
# PDF stays as it was.
require_tools prlimit
# knot itself, under faketime: the process that owns its window.
KNOT_ITSELF=$(xdotool getwindowpid "$MAIN") || fail "no process id of knot's window"
prlimit --pid "$KNOT_ITSELF" --fsize=4096: || fail "no file size limit for knot"
press "$DETAIL" alt+p
PRINT=$(find_window "Print" 50) || fail "no print dialog for the second print"
press "$PRINT" Return
# The print dialog asks before it writes over the earlier file (No is its default).
ASK=""
for _ in $(seq 1 30); do
    ASK=$(xdotool search --onlyvisible --name '^Print$' 2>/dev/null | grep -vx "$PRINT" | head -n 1)
    [ -n "$ASK" ] && break
    sleep 0.1
done
[ -n "$ASK" ] || fail "the print dialog did not ask before writing over the earlier PDF"
wait_drawn "$ASK"
screenshot root "$ARTIFACTS/knot-detail-print-overwrite.png" "the question about the earlier PDF"
press "$ASK" alt+y
FAILED=$(find_window "Oh Knot!" 50) || fail "no message after the print that could not be written whole"
wait_drawn "$FAILED"
screenshot "$FAILED" "$ARTIFACTS/knot-detail-print-failed.png" "the failed print's message"
press "$FAILED" Return
wait_windows_gone "^Oh Knot!\$" 30 || fail "the message stayed open"
prlimit --pid "$KNOT_ITSELF" --fsize=unlimited: || fail "the file size limit stayed"
cmp -s "$PDF" "$ARTIFACTS/knot-detail.pdf" || fail "the failed print changed the earlier PDF"
leftover=$(ls -A "$HOME" | grep -c '\.tmp')
[ "$leftover" -eq 0 ] || fail "the failed print left files: $(ls -A "$HOME")"

# OK closes the detail; its closing moves the colour on.
press "$DETAIL" alt+o
wait_windows_gone "^This Annual Event" 50 || fail "the detail stayed open after OK"
ini_has 'ClrNm=1' || fail "ClrNm did not move on to 1"

exit_by_file_menu "$MAIN"
echo "detail smoke: passed; screenshots and the PDF in $ARTIFACTS"
