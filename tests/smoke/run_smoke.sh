#!/usr/bin/env bash
# Smoke test of knot in a real X window: start, About box from the Help menu, File Exit; screenshots kept.
# Usage: run_smoke.sh PROGRAM_DIR ARTIFACT_DIR
set -uo pipefail

PROGRAM_DIR=$1
ARTIFACTS=$2
mkdir -p "$ARTIFACTS"

WORK=$(mktemp -d /tmp/knot-smoke-XXXXXX)
XVFB_PID=""
KNOT_PID=""
cleanup() {
    [ -n "$KNOT_PID" ] && kill "$KNOT_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "smoke: FAILED: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$ARTIFACTS/knot-failure.png" 2>/dev/null
    [ -f "$WORK/knot.err" ] && { echo "--- knot's standard error:" >&2; cat "$WORK/knot.err" >&2; }
    exit 1
}

# A copy of the program directory, so the run changes nothing of the build, and its own settings.
cp -r "$PROGRAM_DIR" "$WORK/program"
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME"
KNOT="$WORK/program/knot"
[ -x "$KNOT" ] || fail "no knot in $PROGRAM_DIR"

# Without any display knot answers with one line and status 2.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$KNOT" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "without a display knot exited with $status"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display knot said more than one line: $out"
case "$out" in *"knot --list"*) ;; *) fail "without a display knot did not point to knot --list: $out" ;; esac

# A free display number for Xvfb.
display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free display number"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display"

# Waits up to $2 tenths of a second for a window named exactly $1; prints its id.
find_window() {
    local name=$1 tries=$2 id=""
    for _ in $(seq 1 "$tries"); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

(cd "$WORK/program" && exec ./knot) >"$WORK/knot.out" 2>"$WORK/knot.err" &
KNOT_PID=$!

MAIN=$(find_window "Knot! Keepmind! for Windows" 150) || fail "the main window did not appear"
sleep 0.5
import -window root "$ARTIFACTS/knot-splash.png" 2>/dev/null
# The splash window goes after three seconds; wait for it, then for the list to be drawn.
sleep 4
kill -0 "$KNOT_PID" 2>/dev/null || fail "knot ended early"
# A message box at start-up (such as missed appointments) would stand in the way: none expected.
xdotool windowfocus --sync "$MAIN" 2>/dev/null
sleep 0.5
import -window root "$ARTIFACTS/knot-main.png" || fail "no screenshot of the main window"

# Help menu with Alt+H, then its About item by its letter.
xdotool windowfocus --sync "$MAIN" 2>/dev/null
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key a
ABOUT=$(find_window "About Knot! Keepmind!" 50) || fail "the About box did not open from the Help menu"
sleep 0.5
import -window root "$ARTIFACTS/knot-about.png" || fail "no screenshot of the About box"
# OK is the default button.
xdotool windowfocus --sync "$ABOUT" 2>/dev/null
xdotool key Return
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name "^About Knot! Keepmind!\$" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name "^About Knot! Keepmind!\$" >/dev/null 2>&1 && fail "the About box did not close"

# File, Exit.
xdotool windowfocus --sync "$MAIN" 2>/dev/null
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 100); do
    kill -0 "$KNOT_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$KNOT_PID" 2>/dev/null && fail "knot did not end after File, Exit"
wait "$KNOT_PID"
status=$?
KNOT_PID=""
[ "$status" -eq 0 ] || fail "knot ended with status $status"
echo "smoke: passed; screenshots in $ARTIFACTS/knot-main.png and $ARTIFACTS/knot-about.png"
