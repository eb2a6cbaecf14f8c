#!/usr/bin/env bash
# Smoke test of File, Import Birthdays... in a real X window, driven by the keyboard: the file
# dialog, an address book's path typed into it, the summary; the birthdays are then listed.
# Usage: run_import_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" import-smoke "$@"
DIALOG_SHOT="$ARTIFACTS/knot-import-dialog.png"
SUMMARY_SHOT="$ARTIFACTS/knot-import-summary.png"
LIST_SHOT="$ARTIFACTS/knot-import-list.png"
copy_program
require_demo_events
set_day '@2026-05-19 09:41:00'

# An address book as a phone exports it: vCard 2.1 with quoted-printable names, and a 3.0 card.
printf '%s\r\n' "BEGIN:VCARD" "VERSION:2.1" "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;" \
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller" "BDAY:1979-05-20" "END:VCARD" \
    "BEGIN:VCARD" "VERSION:3.0" "FN:Zoe Hart" "BDAY:--05-22" "X-ANNIVERSARY:2010-05-23" "END:VCARD" \
    > "$WORK/contacts.vcf"

start_xvfb
start_knot

menu "$MAIN" alt+f i
DIALOG=$(find_window "Import Birthdays from an Address Book" 50) || fail "File, Import Birthdays did not open the file dialog"
wait_drawn "$DIALOG"
screenshot "$DIALOG" "$DIALOG_SHOT" "the file dialog"
xdotool type --delay 30 "$WORK/contacts.vcf"
xdotool key --clearmodifiers Return
SUMMARY=$(find_window "Import Birthdays..." 80) || fail "no summary of the import"
wait_drawn "$SUMMARY"
screenshot "$SUMMARY" "$SUMMARY_SHOT" "the summary"
press "$SUMMARY" Return
wait_window_gone "Import Birthdays..." 50 || fail "Enter did not close the summary"
wait_drawn "$MAIN"
screenshot "$MAIN" "$LIST_SHOT" "the list after the import"

list=$(in_program ./knot --list) || fail "knot --list failed after the import"
grep -q "Jürgen Müller's 47th Birthday" <<<"$list" || fail "the imported birthday is not listed: $list"
grep -q "Zoe Hart's Wedding Anniversary\|Zoe Hart's 16th Wedding Anniversary" <<<"$list" || fail "the anniversary is not listed: $list"
exit_by_file_menu "$MAIN"
echo "import smoke: passed; screenshots in $DIALOG_SHOT, $SUMMARY_SHOT and $LIST_SHOT"
