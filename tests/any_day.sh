#!/usr/bin/env bash
# Runs the whole suite of a build under libfaketime on each of a few days that have tripped
# date-bound tests before (UTC): a year's first week, midsummer, New Year's Eve and a leap day. Every
# test must pass on each: a test fixes its own day (tests that set one inside override this one)
# or derives what it expects from the day it runs.
# Usage: tests/any_day.sh BUILD_DIR [ctest options ...]    (default options: -j 6)
# Exit status: 0 when every day passed, else the number of days with failures.
set -uo pipefail
build=${1:?usage: any_day.sh BUILD_DIR [ctest options ...]}
shift
[ $# -gt 0 ] || set -- -j 6
library=""
for candidate in /usr/lib/*/faketime/libfaketime.so.1; do [ -e "$candidate" ] && library=$candidate && break; done
[ -n "$library" ] || { echo "any_day: libfaketime is not installed (scripts/install-deps.sh)" >&2; exit 99; }
days=(
    '2027-01-04 08:30:00'   # Monday of week 1 of 2027
    '2028-01-02 23:50:00'   # Sunday before week 1 of 2028, late in the evening
    '2027-07-15 12:00:00'   # midsummer
    '2027-12-31 23:58:00'   # New Year's Eve, two minutes before midnight
    '2028-02-29 00:05:00'   # a leap day, just after midnight
)
failed_days=0
for day in "${days[@]}"; do
    echo "=== $day"
    # An offset from the real clock, so every process of the run sees one clock running on from
    # that day, as on the real day ('@DAY' would start each process's clock at DAY anew).
    offset=$(( $(date -u -d "$day" +%s) - $(date +%s) ))
    # libfaketime shares a semaphore among all the processes of the run, and a process killed while
    # it holds it stops all the others: the tests that kill processes by the hundred (their names
    # say Kill) fix their own day in the process and are left out. Bounded all the same.
    (cd "$build" && timeout --kill-after=10 600 env LD_PRELOAD="$library" FAKETIME="$(printf '%+d' "$offset")" \
        ctest --output-on-failure -E Kill "$@")
    status=$?
    if [ "$status" -ne 0 ]; then
        failed_days=$((failed_days + 1))
        [ "$status" -ge 124 ] && echo "any_day: the run on $day did not end within 10 minutes" >&2
        echo "any_day: FAILED on $day" >&2
    fi
done
exit "$failed_days"
