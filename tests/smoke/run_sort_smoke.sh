#!/usr/bin/env bash
# Smoke test of the physical sort in a real X window: Actions, Sort Events List by the keyboard,
# Yes to the question, the final message; the table is then in its sorted order.
# Usage: run_sort_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=smoke_lib.sh
. "$(dirname "$0")/smoke_lib.sh" sort "$@"
copy_program
require_demo_events
# Tuesday 19 May 2026, 09:41: a day whose demonstration events bring no message box at start-up.
set_day '@2026-05-19 09:41:00'

# The rows as (TYPE, MONTH, DAY, hour, minute), one line each, read by Debian's dbfread.
rows() {
    /usr/bin/python3 - "$WORK/program/KNOTAN.DBF" <<'PY'
import sys, dbfread
for r in dbfread.DBF(sys.argv[1]):
    print(int(r["TYPE"]), int(r["MONTH"]), int(r["DAY"]), int(r["MINUTES"]), int(r["HOURS"]), r["NAME"].strip())
PY
}
start_xvfb
start_knot
# The rows as the start-up build left them (it marks today's appointments, moves fortnights on).
before=$(rows) || fail "dbfread could not read the demonstration events"

# Actions is the menu right of File; its Sort item by its letter.
actions_menu r
QUESTION=$(find_window "Physically Sort Events List..." 50) || fail "the sort question did not appear"
import -window root "$ARTIFACTS/knot-sort-question.png" 2>/dev/null
press "$QUESTION" alt+y
DONE=$(find_window "Sort..." 100) || fail "the sort did not end with its message"
wait_drawn "$DONE"
screenshot root "$ARTIFACTS/knot-sort-done.png" "the sort's message"
press "$DONE" Return
wait_window_gone "Sort..." 50 || fail "Enter did not close the sort's message"

after=$(rows) || fail "dbfread could not read the sorted events"
[ "$(sort <<<"$before")" = "$(sort <<<"$after")" ] || fail "the sort lost or changed rows"
# Sorted: groups by rank; annual events first among rank 1 by month and day; appointments by date and time.
/usr/bin/python3 - <<PY || fail "the rows are not in sorted order: $after"
import sys
rank = {0: 1, 3: 1, 6: 1, 2: 2, 1: 3, 4: 4, 5: 5, 7: 6}
rows = [tuple(int(x) for x in line.split()[:5]) for line in """$after""".splitlines()]
def key(r):
    t, m, d, h, mi = r
    k = rank.get(t, 0)
    if k != 1: return (k,)
    return (1, 0 if t == 0 else 1, m, d) + ((h, mi) if t != 0 else ())
keys = [key(r) for r in rows]
ok = all(keys[i][:1] <= keys[i + 1][:1] for i in range(len(keys) - 1)) and \
     all(keys[i] <= keys[i + 1] for i in range(len(keys) - 1) if keys[i][0] == 1 and keys[i + 1][0] == 1)
sys.exit(0 if ok else 1)
PY
ini_has 'm_Sorted=1' || fail "m_Sorted was not written"

exit_by_file_menu "$MAIN"
echo "sort smoke: passed; screenshots in $ARTIFACTS/knot-sort-question.png and $ARTIFACTS/knot-sort-done.png"
