#!/usr/bin/env bash
# Smoke test of the missed appointments in a real X window: the dialog at start-up answered with Purge All Now by the keyboard, then the purge report at File, Exit; screenshots kept.
# Usage: run_missed_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" missed-smoke "$@"
MISSED="$ARTIFACTS/knot-missed-appointments.png"
REPORT="$ARTIFACTS/knot-purge-report.png"
copy_program

# Prints TYPE of the rows of a table whose EVENT is given, read by Debian's python3-dbf.
types_of() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import sys, dbf
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
print(" ".join(str(int(r.type)) for r in table if r.event.strip() == sys.argv[2]))
table.close()
PY
}

# Two appointments of 17 May, between the last run on 15 May and today, 19 May 2026, written
# into the demonstration list by python3-dbf; the second one's year is still to come.
/usr/bin/python3 - "$WORK/program/KNOTAN.DBF" <<'PY' || fail "python3-dbf could not add the appointments"
import sys, dbf
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_WRITE)
table.append({"name": "Dr. Lee", "event": "Root Canal", "type": 3, "day": 17, "month": 5,
              "minutes": 14, "hours": 30, "startyr": 2026})
table.append({"name": "Dr. Lee", "event": "Checkup", "type": 3, "day": 17, "month": 5,
              "minutes": 9, "hours": 0, "startyr": 2027})
table.close()
PY
mkdir -p "$XDG_CONFIG_HOME/knot"
# The last purge was 30 days ago: this run's end purges what is marked.
printf '[KNOT]\nLstMo=5\nLstDa=15\nLstYe=2026\nLstPurge=109\n' > "$(knot_ini)"

set_day '@2026-05-19 09:41:00'
start_xvfb
launch_knot

# When the splash window goes, the missed appointments are offered in "Oh Knot!".
DIALOG=$(find_window "Oh Knot!" 80) || fail "the missed-appointments dialog did not appear"
wait_drawn "$DIALOG"
screenshot root "$MISSED" "the missed-appointments dialog"
# Purge All Now is the default button.
press "$DIALOG" Return
wait_window_gone "Oh Knot!" 50 || fail "Enter did not close the missed-appointments dialog"
root_canal_marked() { [ "$(types_of "$WORK/program/KNOTAN.DBF" "Root Canal")" = "6" ]; }
wait_until 50 root_canal_marked || fail "the missed root canal was not marked"
[ "$(types_of "$WORK/program/KNOTAN.DBF" "Checkup")" = "3" ] || fail "next year's checkup was marked"

# File, Exit: the purge removes the marked appointment and reports it.
menu "$MAIN" alt+f x
BOX=$(find_window "Appointment Purge..." 80) || fail "no purge report at the end of the run"
wait_drawn "$BOX"
screenshot root "$REPORT" "the purge report"
press "$BOX" Return
wait_knot_end "the purge report"

[ -z "$(types_of "$WORK/program/KNOTAN.DBF" "Root Canal")" ] || fail "the purged appointment is still in KNOTAN"
[ "$(types_of "$WORK/program/KNOTARCH.DBF" "Root Canal")" = "6" ] || fail "the purged appointment is not in KNOTARCH"
[ "$(types_of "$WORK/program/KNOTAN.DBF" "Checkup")" = "3" ] || fail "next year's checkup did not stay"
ini_has "LstPurge=139" || fail "LstPurge is not today's day 139"
echo "missed smoke: passed; screenshots in $MISSED and $REPORT"
