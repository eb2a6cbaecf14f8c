#!/usr/bin/env bash
# knot --notify against a real dunst under Xvfb, on a session bus of its own: today's lines as
# one notification, then the coming appointment's own at its time; "Nothing To Remember Today!"
# on a day without events; without a notification service a message and status 1.
set -uo pipefail
. "$(dirname "$0")/smoke_lib.sh" knot_notify_smoke_x11 "$1" "$2"
require_tools dunst dbus-run-session dbus-daemon
MAKE_TABLES="$PROGRAM_DIR/../tools/make_tables"
[ -x "$MAKE_TABLES" ] || fail "no make_tables beside $PROGRAM_DIR"
copy_program
export TZ=UTC LANG=C.UTF-8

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

# dunst runs this for every notification of knot: one record a notification.
cat > "$WORK/record.sh" <<'SCRIPT'
#!/bin/sh
{ printf 'app=%s\nsummary=%s\nicon=%s\n' "$1" "$2" "$4"; printf '%s\n' "$3"; printf '%s\n' '----'; } >> "$RECORD"
SCRIPT
chmod +x "$WORK/record.sh"
cat > "$WORK/dunstrc" <<CONF
[global]
    monitor = 0
    follow = none
[knot]
    appname = knot
    script = $WORK/record.sh
CONF

# 1. No notification service on the bus.
out=$(dbus-run-session --config-file="$WORK/bus.conf" -- "$KNOT" --notify 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "without a notification service: status $status, want 1 ($out)"
require_text "$out" "without a notification service" "knot: no notification service on the session bus"

start_xvfb

# Runs knot --notify ($3 ... before it: the run's day, ON_DAY) with dunst on a bus of its own and
# waits (up to five seconds) for dunst to record $2 notifications; those it showed are in $WORK/$1.
notify_run() {
    local record="$WORK/$1" count=$2
    shift 2
    : > "$record"
    RECORD="$record" dbus-run-session --config-file="$WORK/bus.conf" -- bash -c '
        dunst -config "$0" > "$1/dunst.log" 2>&1 &
        dunst_pid=$!
        for _ in $(seq 1 100); do
            dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
                grep -q "boolean true" && break
            sleep 0.1
        done
        (cd "$1/program" && "${@:3}" ./knot --notify) > "$1/knot.out" 2> "$1/knot.err"
        status=$?
        # dunst runs its script for each notification a moment after it came.
        for _ in $(seq 1 50); do
            [ "$(grep -c "^----\$" "$RECORD")" -ge "$2" ] && break
            sleep 0.1
        done
        kill $dunst_pid
        exit $status' "$WORK/dunstrc" "$WORK" "$count" "$@"
}

# 2. A day with a birthday, an appointment already past and one due two seconds after the start.
cat > "$WORK/events.txt" <<'EVENTS'
annual      | 03-10       | Mike   | Birthday             | 1979
appointment | 03-10 09:00 | Dr. Lee | Dentist Appointment |
appointment | 03-10 10:01 |        | Call the Bank        |
appointment | 03-12 11:00 |        | Eye Exam Appointment |
EVENTS
# Made on the run's day, so the appointments, which name no year, fall in its year.
set_day '@2027-03-10 10:00:58'
"${ON_DAY[@]}" "$MAKE_TABLES" events "$WORK/events.txt" "$WORK/program/KNOTAN" || fail "make_tables failed"
start=$(date +%s)
notify_run today.txt 2 "${ON_DAY[@]}" || fail "knot --notify failed: $(cat "$WORK/knot.err")"
took=$(( $(date +%s) - start ))
cp "$WORK/today.txt" "$ARTIFACTS/knot_notify_today.txt"
expected="app=knot
summary=Knot! Keepmind!
icon=org.fernware.knot
03/10  Mike's 48th Birthday
03/10 09:00am  Dr. Lee Dentist Appointment
03/10 10:01am  Call the Bank
----
app=knot
summary=Knot! Keepmind!
icon=org.fernware.knot
03/10 10:01am  Call the Bank
----"
[ "$(cat "$WORK/today.txt")" = "$expected" ] || fail "dunst received:
$(cat "$WORK/today.txt")
want:
$expected"
[ "$took" -ge 2 ] || fail "the appointment's notification came before it was due (after ${took}s)"
[ "$took" -le 20 ] || fail "knot --notify did not end after the last appointment (${took}s)"
[ ! -s "$WORK/knot.err" ] || fail "knot --notify wrote to standard error: $(cat "$WORK/knot.err")"

# 3. A day without events: one notification, and knot ends at once.
set_day '@2027-03-11 12:00:00'
notify_run nothing.txt 1 "${ON_DAY[@]}" || fail "knot --notify failed: $(cat "$WORK/knot.err")"
expected="app=knot
summary=Knot! Keepmind!
icon=org.fernware.knot
Nothing To Remember Today!
----"
[ "$(cat "$WORK/nothing.txt")" = "$expected" ] || fail "dunst received on a day without events:
$(cat "$WORK/nothing.txt")"
echo "knot_notify_smoke_x11: passed"
