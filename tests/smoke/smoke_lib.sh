# Shared pieces of the smoke tests that run knot in a real X window (sourced, not run).
# Before sourcing, set SMOKE_NAME (the test's name in messages and file names) and ARTIFACTS.

WORK=$(mktemp -d "/tmp/knot-${SMOKE_NAME}-XXXXXX")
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
    echo "${SMOKE_NAME}: FAILED: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$ARTIFACTS/${SMOKE_NAME}-failure.png" 2>/dev/null
    [ -f "$WORK/knot.err" ] && { echo "--- knot's standard error:" >&2; cat "$WORK/knot.err" >&2; }
    exit 1
}

# A copy of the program directory in $WORK/program, so the run changes nothing of the build,
# and settings of its own; sets KNOT.
copy_program() {
    rm -rf "$WORK/program"
    cp -r "$1" "$WORK/program"
    export XDG_CONFIG_HOME="$WORK/config"
    mkdir -p "$XDG_CONFIG_HOME"
    KNOT="$WORK/program/knot"
    [ -x "$KNOT" ] || fail "no knot in $1"
}

# Starts Xvfb on the first free display number from $1 to $2 and points DISPLAY at it.
start_xvfb() {
    local display="" n
    for n in $(seq "$1" "$2"); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
    done
    [ -n "$display" ] || fail "no free display number"
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=$display
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "Xvfb did not start on $display"
}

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

# File, Exit in the main window $1; knot must end with status 0.
exit_by_file_menu() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key x
    for _ in $(seq 1 100); do
        kill -0 "$KNOT_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$KNOT_PID" 2>/dev/null && fail "knot did not end after File, Exit"
    wait "$KNOT_PID"
    local status=$?
    KNOT_PID=""
    [ "$status" -eq 0 ] || fail "knot ended with status $status"
}

# Starts knot from $WORK/program with the environment assignments given (NAME=value ...), waits
# for its main window and for the splash window to go; sets KNOT_PID and MAIN.
start_knot() {
    (cd "$WORK/program" && exec env "$@" ./knot) >"$WORK/knot.out" 2>"$WORK/knot.err" &
    KNOT_PID=$!
    MAIN=$(find_window "Knot! Keepmind! for Windows" 150) || fail "the main window did not appear"
    sleep 4
    kill -0 "$KNOT_PID" 2>/dev/null || fail "knot ended early"
}

# Waits up to $2 tenths of a second for the window named exactly $1 to go; false when it stays.
window_gone() {
    for _ in $(seq 1 "$2"); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
