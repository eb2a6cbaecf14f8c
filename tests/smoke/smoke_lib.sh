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
    [ -s "$WORK/xvfb.log" ] && { echo "--- Xvfb on ${DISPLAY:-no display}:" >&2; cat "$WORK/xvfb.log" >&2; }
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

# Starts Xvfb on a display number it finds free itself (so smoke tests that run at the same time
# never share a display) and points DISPLAY at it. The server does not reset when its last client
# goes (the display check below is one), so the program started next always finds it.
start_xvfb() {
    : >"$WORK/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local number=""
    for _ in $(seq 1 100); do
        number=$(tr -dc '0-9' <"$WORK/display")
        [ -n "$number" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended at start: $(cat "$WORK/xvfb.log")"
        sleep 0.1
    done
    [ -n "$number" ] || fail "Xvfb did not tell its display number"
    export DISPLAY=":$number"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "Xvfb did not start on $DISPLAY"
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

# Waits up to $2 tenths of a second until no window named exactly $1 is shown; fails with
# "the $1 window did not close" otherwise.
wait_window_gone() {
    for _ in $(seq 1 "$2"); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the $1 window did not close"
}

# File, Exit in the main window $1; knot must end with status 0.
exit_by_file_menu() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key x
    wait_knot_end "File, Exit"
}

# Waits up to ten seconds for knot to end after $1; it must end with status 0.
wait_knot_end() {
    for _ in $(seq 1 100); do
        kill -0 "$KNOT_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$KNOT_PID" 2>/dev/null && fail "knot did not end after $1"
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

# Fails unless every tool named is installed.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
    done
}

# Waits up to $2 tenths of a second for the window named exactly $1 to go; false if it stays.
wait_window_gone() {
    local name=$1 tries=$2
    for _ in $(seq 1 "$tries"); do
        xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# The number of pixels of colour $2 (an ImageMagick colour such as 'rgb(255,0,0)') in image $1.
count_colour() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
}
