#!/usr/bin/env bash
# knot --notify through a session against a real dunst under Xvfb, on a session bus of its own
# and a clock libfaketime moves (an offset in a file knot's clock reads): started without a
# notification service it says so once and waits; the day's list when the service comes and
# again after midnight; a changed lead time (KNOT.INI) and a row another program adds are seen;
# each reminder its lead time before the appointment; a second start hands over; "Later" gives a
# reminder again once 10 minutes are over; a jump of the clock past an appointment (a sleep)
# gives it as missed;
# the default action opens the window; a table it cannot read is told once; it is still running
# at the end.
set -uo pipefail
. "$(dirname "$0")/smoke_lib.sh" knot_notify_smoke_x11 "$1" "$2"
require_tools dunst dunstctl dbus-daemon dbus-send
MAKE_TABLES="$PROGRAM_DIR/../tools/make_tables"
[ -x "$MAKE_TABLES" ] || fail "no make_tables beside $PROGRAM_DIR"
copy_program
export TZ=UTC LANG=C.UTF-8
# The running copies' locks and sockets of this test only.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
BUS_PID="" DUNST_PID="" NOTIFIER_PID="" WINDOW_PID=""
stop_all() {
    local pid
    for pid in "$WINDOW_PID" "$NOTIFIER_PID" "$DUNST_PID" "$BUS_PID"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
    cleanup
}
trap stop_all EXIT

# A session bus that starts no service by itself (dunst's own activation file is not seen), so
# the service is there exactly when the test starts dunst.
cat > "$WORK/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$WORK</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

# dunst runs this for every notification of knot: one record a notification, with the real time
# it came and dunst's id of it.
RECORD="$WORK/record.txt"
: > "$RECORD"
cat > "$WORK/record.sh" <<SCRIPT
#!/bin/sh
{ printf 'at=%s id=%s summary=%s icon=%s\n' "\$(date +%s.%N)" "\$DUNST_ID" "\$2" "\$4"; printf '%s\n' "\$3"; printf '%s\n' '----'; } >> "$RECORD"
SCRIPT
# dunst's context menu: the action chosen is "Later" of the notification whose dunst id is in
# $WORK/choose (what dunst offered is kept in $WORK/menu.txt).
cat > "$WORK/menu.sh" <<SCRIPT
#!/bin/sh
cat > "$WORK/menu.offered"
grep -F "[\$(cat "$WORK/choose"),later]" "$WORK/menu.offered" | head -n 1
mv "$WORK/menu.offered" "$WORK/menu.txt"
SCRIPT
chmod +x "$WORK/record.sh" "$WORK/menu.sh"
cat > "$WORK/dunstrc" <<CONF
[global]
    monitor = 0
    follow = none
    notification_limit = 0
    stack_duplicates = false
    dmenu = $WORK/menu.sh
[knot]
    appname = knot
    script = $WORK/record.sh
    timeout = 0
CONF

# The clock knot sees: the real one plus the offset in $WORK/clock, which the test moves.
for FAKETIME_LIBRARY in /usr/lib/*/faketime/libfaketime.so.1 ""; do [ -e "$FAKETIME_LIBRARY" ] && break; done
[ -n "$FAKETIME_LIBRARY" ] || fail "libfaketime is not installed"
# (A FAKETIME from outside, which would win over the file, is left out.)
ON_CLOCK=(env -u FAKETIME LD_PRELOAD="$FAKETIME_LIBRARY" FAKETIME_TIMESTAMP_FILE="$WORK/clock" FAKETIME_NO_CACHE=1
          FAKETIME_DONT_FAKE_MONOTONIC=1)
# The file's offset is from the real clock; a test run on a faked day (FAKETIME=+N or -N from
# outside, which date here sees too) takes that offset out.
OUTSIDE_OFFSET=0
[[ ${FAKETIME:-} =~ ^[+-]?[0-9]+$ ]] && OUTSIDE_OFFSET=$((FAKETIME))
set_clock() { printf '%+d\n' $(( $(date -d "$1" +%s) - $(date +%s) + OUTSIDE_OFFSET )) > "$WORK/clock"; }
# The offset of knot's clock from the clock this script sees.
offset() { echo $(( $(tr -d '+' < "$WORK/clock") - OUTSIDE_OFFSET )); }

# The bodies of the notifications received, one a line (a body of several lines joined by " / ").
bodies() { awk '/^at=/{body=""; next} /^----$/{print body; next} {body = body == "" ? $0 : body " / " $0}' "$RECORD"; }
count_of() { bodies | grep -cxF -- "$1"; }
has_count() { [ "$(count_of "$1")" -ge "$2" ]; }
# Waits up to $2 seconds for the notification with body $1 to have come $3 times (once by default).
wait_for_body() {
    local want=${3:-1}
    wait_until $(( $2 * 10 )) has_count "$1" "$want" ||
        fail "no notification \"$1\" (${want} wanted) within $2 s; dunst received:
$(bodies)"
}
# The time on knot's clock (HH:MM:SS) when the notification with body $1 came (the first such).
came_at() {
    local real
    real=$(awk -v want="$1" '/^at=/{split($1, a, "="); at=a[2]; body=""; next} /^----$/{if (body == want) {print at; exit}; next} {body = body == "" ? $0 : body " / " $0}' "$RECORD")
    date -u -d "@$(( ${real%.*} + $(offset) ))" +%T
}
dunst_id_of() {
    awk -v want="$1" '/^at=/{split($2, a, "="); id=a[2]; body=""; next} /^----$/{if (body == want) {print id; exit}; next} {body = body == "" ? $0 : body " / " $0}' "$RECORD"
}

cat > "$WORK/events.txt" <<'EVENTS'
annual      | 03-10       | Mike   | Birthday             | 1979
appointment | 03-11 00:02 |        | Call the Bank        |
appointment | 03-11 09:30 |        | Dentist              |
EVENTS
# Made on a day of 2027, so the appointments, which name no year, fall in the year of knot's clock.
env LD_PRELOAD="$FAKETIME_LIBRARY" FAKETIME='@2027-03-10 12:00:00' "$MAKE_TABLES" events "$WORK/events.txt" \
    "$WORK/program/KNOTAN" || fail "make_tables failed"
mkdir -p "$XDG_CONFIG_HOME/knot"
printf '[KNOT]\r\nLeadTime=1\r\n' > "$(knot_ini)"

start_xvfb
dbus-daemon --config-file="$WORK/bus.conf" --nofork --print-address=3 3>"$WORK/bus.address" 2>"$WORK/bus.log" &
BUS_PID=$!
wait_until 50 test -s "$WORK/bus.address" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")

# 1. Started at 23:59:45 without a notification service: one line, and it waits.
set_clock '2027-03-10 23:59:45'
(cd "$WORK/program" && exec "${ON_CLOCK[@]}" ./knot --notify) > "$WORK/knot.out" 2> "$WORK/knot.err" &
NOTIFIER_PID=$!
wait_until 100 grep -q "no notification service" "$WORK/knot.err" || fail "no word of the missing notification service"
kill -0 "$NOTIFIER_PID" 2>/dev/null || fail "knot --notify ended without a notification service"
dunst -config "$WORK/dunstrc" > "$WORK/dunst.log" 2>&1 &
DUNST_PID=$!
wait_for_body "03/10  Mike's 48th Birthday" 20
[ "$(grep -c "no notification service" "$WORK/knot.err")" -eq 1 ] || fail "the missing service was told more than once"
grep -q '^at=.* summary=Knot! Keepmind! icon=org.fernware.knot$' "$RECORD" || fail "summary or icon wrong: $(head -n 1 "$RECORD")"

# 2. Midnight: the new day's list.
DAY2="03/11 00:02am  Call the Bank / 03/11 09:30am  Dentist"
wait_for_body "$DAY2" 30
[ "$(bodies | head -n 1)" = "03/10  Mike's 48th Birthday" ] || fail "the first notification was not the day's list: $(bodies)"

# 3. A lead time of 2 minutes in KNOT.INI: "Call the Bank" (00:02) is due at once.
printf '[KNOT]\r\nLeadTime=2\r\n' > "$(knot_ini).new" && mv "$(knot_ini).new" "$(knot_ini)"
wait_for_body "03/11 00:02am  Call the Bank" 10

# 4. Another program adds an appointment at 00:03: its reminder comes at 00:01:00.
cat > "$WORK/added.ics" <<'ICS'
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//test//notify//EN
BEGIN:VEVENT
UID:added-1@test
DTSTART:20270311T000300
SUMMARY:Added Later
END:VEVENT
END:VCALENDAR
ICS
(cd "$WORK/program" && "${ON_CLOCK[@]}" ./knot --import-ics "$WORK/added.ics") > "$WORK/import.out" 2>&1 ||
    fail "knot --import-ics failed: $(cat "$WORK/import.out")"
ADDED="03/11 00:03am  Added Later"
wait_for_body "$ADDED" 90
at=$(came_at "$ADDED")
[[ "$at" > "00:00:59" && "$at" < "00:01:04" ]] || fail "the reminder of 00:03 came at $at, want 00:01:00 (two minutes before)"

# 5. A second start hands over: the running notifier gives the day's list again.
(cd "$WORK/program" && exec "${ON_CLOCK[@]}" ./knot --notify) > "$WORK/second.out" 2>&1 &
second=$!
wait_until 100 bash -c "! kill -0 $second 2>/dev/null" || fail "a second knot --notify did not hand over and end"
wait "$second" || fail "the second knot --notify ended with status $?"
DAY2B="$DAY2 / $ADDED"
wait_for_body "$DAY2B" 10

# 6. "Later" on the added reminder, then the machine "sleeps" until 09:45 (the clock jumps): the
#    dentist at 09:30 is told as missed, once, and not as a reminder; the added reminder comes
#    again, its 10 minutes being over.
dunst_id_of "$ADDED" > "$WORK/choose"
[ -s "$WORK/choose" ] || fail "dunst told no id of the reminder"
dunstctl context
wait_until 50 test -f "$WORK/menu.txt" || fail "dunst's context menu did not open"
grep -qF "[$(cat "$WORK/choose"),later]" "$WORK/menu.txt" || fail "dunst's context menu offered no Later: $(cat "$WORK/menu.txt")"
set_clock '2027-03-11 09:45:00'
MISSED="03/11 09:30am  Dentist (missed while the computer was asleep)"
wait_for_body "$MISSED" 75
wait_for_body "$ADDED" 10 2
[ "$(count_of "03/11 09:30am  Dentist")" -eq 0 ] || fail "the missed dentist was also given as a reminder"

# 7. The default action opens knot's window.
dunstctl action 0
window=$(find_window "Knot! Keepmind! for Windows" 150) || fail "the default action opened no window"
WINDOW_PID=$(xdotool getwindowpid "$window")
screenshot root "$ARTIFACTS/knot_notify_opened_window.png" "the window the notification opened"
kill "$WINDOW_PID"; WINDOW_PID=""

# 8. A table it cannot read: told in one notification, also when the table changes again.
cp "$WORK/program/KNOTAN.DBF" "$WORK/KNOTAN.DBF.good"
printf 'not a table' > "$WORK/program/KNOTAN.DBF"
# The notification names the table and says why (the words of the table's reader).
faults() { bodies | grep -c 'KNOTAN.DBF.*\(cannot read\|not an events table\)'; }
has_fault() { [ "$(faults)" -ge 1 ]; }
wait_until 100 has_fault ||
    fail "no notification of the table it cannot read: $(bodies)"
# Damaged otherwise: said again on standard error (its reason changed), not in a notification.
said_twice() { [ "$(grep -c 'KNOTAN.DBF' "$WORK/knot.err")" -ge 2 ]; }
head -c 600 /dev/urandom > "$WORK/program/KNOTAN.DBF"
wait_until 100 said_twice || fail "the table damaged otherwise was not looked at again: $(cat "$WORK/knot.err")"
cp "$WORK/KNOTAN.DBF.good" "$WORK/program/KNOTAN.DBF.back" && mv "$WORK/program/KNOTAN.DBF.back" "$WORK/program/KNOTAN.DBF"
# The table readable again: a new day's list later is how it shows; here, a hand-over asks for it.
(cd "$WORK/program" && "${ON_CLOCK[@]}" ./knot --notify) > "$WORK/third.out" 2>&1 || fail "a third knot --notify failed"
wait_for_body "$DAY2B" 10 2
[ "$(faults)" -eq 1 ] || fail "the unreadable table was told $(faults) times: $(bodies)"

# 9. Still running after all of it; then stopped.
kill -0 "$NOTIFIER_PID" 2>/dev/null || fail "knot --notify is no longer running"
kill "$NOTIFIER_PID"
wait "$NOTIFIER_PID"
NOTIFIER_PID=""
cp "$RECORD" "$ARTIFACTS/knot_notify_received.txt"
grep -v "no notification service\|KNOTAN.DBF.*\(cannot read\|not an events table\)" "$WORK/knot.err" | grep -q . && fail "knot --notify wrote to standard error: $(cat "$WORK/knot.err")"
echo "knot_notify_smoke_x11: passed"
