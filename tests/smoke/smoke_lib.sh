# Shared pieces of the smoke tests that run knot in a real X window (sourced, not run).
# Sourced as `. smoke_lib.sh NAME PROGRAM_DIR ARTIFACT_DIR`: NAME is the test's name in messages
# and file names (SMOKE_NAME), PROGRAM_DIR the directory it runs from, ARTIFACT_DIR where its
# screenshots stay (ARTIFACTS, made here).

SMOKE_NAME=$1
PROGRAM_DIR=$2
ARTIFACTS=$3
mkdir -p "$ARTIFACTS"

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

# Fails unless every tool named is installed.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
    done
}

# A copy of the program directory (PROGRAM_DIR) in $WORK/program, so the run changes nothing of
# the build, and settings of its own; sets KNOT.
copy_program() {
    rm -rf "$WORK/program"
    cp -r "$PROGRAM_DIR" "$WORK/program"
    export XDG_CONFIG_HOME="$WORK/config"
    mkdir -p "$XDG_CONFIG_HOME"
    KNOT="$WORK/program/knot"
    [ -x "$KNOT" ] || fail "no knot in $PROGRAM_DIR"
}

# Fails unless the copied program directory holds the demonstration events.
require_demo_events() {
    [ -f "$WORK/program/KNOTAN.DBF" ] || fail "no demonstration events KNOTAN.DBF in $PROGRAM_DIR"
}

# knot's settings file in the run's own settings.
knot_ini() { echo "$XDG_CONFIG_HOME/knot/KNOT.INI"; }

# True if KNOT.INI has the line $1 (without its carriage return).
ini_has() {
    grep -qx -- "$1" <(tr -d '\r' < "$(knot_ini)")
}

# Every run of knot after this sees the day and time $1 (faketime's form, '@2026-05-19 09:41:00'),
# its clock running on from there: ON_DAY is the command that runs another on that day.
ON_DAY=()
set_day() {
    # libfaketime itself, not the faketime wrapper: the wrapper's named semaphores, left behind
    # by wrappers that were killed, make a new one fail now and then.
    local library
    for library in /usr/lib/*/faketime/libfaketime.so.1 ""; do [ -e "$library" ] && break; done
    [ -n "$library" ] || fail "libfaketime is not installed"
    export FAKETIME_DONT_FAKE_MONOTONIC=1
    ON_DAY=(env LD_PRELOAD="$library" FAKETIME="$1")
}

# Runs the command given in $WORK/program, on the run's day once set_day was called.
in_program() {
    (cd "$WORK/program" && exec "${ON_DAY[@]}" "$@")
}

# knot --list on the run's day: sets LISTING to what it printed and keeps it as $ARTIFACTS/$1.
list_to() {
    LISTING=$(in_program ./knot --list 2>&1) || fail "knot --list failed: $LISTING"
    printf '%s\n' "$LISTING" > "$ARTIFACTS/$1"
}

# Fails with "$2: LINE" unless the text $1 holds each of the lines $3 ... (as fixed strings).
require_text() {
    local text=$1 message=$2 want
    shift 2
    for want in "$@"; do
        printf '%s\n' "$text" | grep -qF -- "$want" || fail "$message: $want"
    done
}

# Starts Xvfb on a display number it finds free itself (so smoke tests that run at the same time
# never share a display) and points DISPLAY at it. The server does not reset when its last client
# goes (the display check below is one), so the program started next always finds it.
start_xvfb() {
    require_tools Xvfb xdpyinfo xwininfo xdotool import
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

# Runs the command $2 ... every tenth of a second, up to $1 times, until it succeeds; false if it
# never does: `wait_until 50 test -f "$file"`.
wait_until() {
    local tries=$1
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to $2 tenths of a second for a shown window whose name matches the pattern $1; prints
# its id.
find_window_matching() {
    local pattern=$1 tries=$2 id=""
    for _ in $(seq 1 "$tries"); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits up to $2 tenths of a second for a window named exactly $1; prints its id.
find_window() {
    find_window_matching "^$1\$" "$2"
}

# Waits up to $2 tenths of a second until no shown window's name matches the pattern $1; false
# if one stays.
wait_windows_gone() {
    local pattern=$1 tries=$2
    for _ in $(seq 1 "$tries"); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Waits up to $2 tenths of a second for the window named exactly $1 to go; false if it stays.
wait_window_gone() {
    wait_windows_gone "^$1\$" "$2"
}

# A screenshot of the window $1 (or "root") as the file $2; fails with "no screenshot of $3".
screenshot() {
    import -window "$1" "$2" || fail "no screenshot of $3"
}

# The ids of the windows of knot (KNOT_PID) shown now, on one line.
knot_windows() {
    xdotool search --onlyvisible --pid "$KNOT_PID" 2>/dev/null | sort | tr '\n' ' '
}

# A digest of what the window $1 shows now (empty when it cannot be read).
window_picture() {
    import -silent -window "$1" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# Waits up to $2 tenths of a second (default 30) until the window $1 is drawn: shown, and its
# picture the same in two looks a twentieth of a second apart. False if it never settles.
wait_drawn() {
    local window=$1 tries=${2:-30} last="" now
    for _ in $(seq 1 $((tries * 2))); do
        if xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"; then
            now=$(window_picture "$window")
            [ -n "$last" ] && [ "$now" = "$last" ] && return 0
            last=$now
        fi
        sleep 0.05
    done
    return 1
}

# Waits up to $3 tenths of a second (default 30) until the window $1 shows another picture than
# $2 (what window_picture gave before a key), then until it is drawn. False if it stays the same.
wait_changed() {
    local window=$1 before=$2 tries=${3:-30}
    for _ in $(seq 1 "$tries"); do
        [ "$(window_picture "$window")" != "$before" ] && { wait_drawn "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

# Focuses the window $1 and presses the keys $2, then each further key once the one before has
# changed knot's shown windows (a menu opened, moved on or closed): `menu "$MAIN" alt+h a` opens
# the Help menu and takes its item A.
menu() {
    local window=$1 key before
    shift
    xdotool windowfocus --sync "$window" 2>/dev/null
    wait_drawn "$window" 20
    before=$(knot_windows)
    xdotool key --clearmodifiers "$1"
    shift
    for key in "$@"; do
        wait_until 30 windows_changed_from "$before" || fail "the menu did not open or move on before the key $key"
        local opened
        for opened in $(comm -13 <(tr ' ' '\n' <<<"$before" | sort) <(knot_windows | tr ' ' '\n' | sort)); do
            wait_drawn "$opened" 10
        done
        before=$(knot_windows)
        xdotool key "$key"
    done
}

# True when knot's shown windows are no longer those of $1 (a line of knot_windows).
windows_changed_from() {
    [ "$(knot_windows)" != "$1" ]
}

# Focuses the window $1 and, once it is drawn, presses the keys $2 ... in it.
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    wait_drawn "$1" 20
    shift
    xdotool key --clearmodifiers "$@"
}

# press, for keys that change what the window $1 shows: waits (up to three seconds) for the
# change to be drawn, so the next key finds their work done; fails with "$2" if nothing changes.
press_changing() {
    local window=$1 message=$2 before
    shift 2
    xdotool windowfocus --sync "$window" 2>/dev/null
    wait_drawn "$window" 20
    before=$(window_picture "$window")
    xdotool key --clearmodifiers "$@"
    wait_changed "$window" "$before" || fail "$message"
}

# The item of the main window's Actions menu whose letter is $1: the File menu, one menu to the
# right, the letter.
actions_menu() {
    menu "$MAIN" alt+f Right "$1"
}

# Starts knot from $WORK/program with the environment assignments given (NAME=value ...), on the
# run's day, and waits for its main window; sets KNOT_PID, MAIN and SPLASH (find_splash).
launch_knot() {
    (cd "$WORK/program" && exec env "$@" "${ON_DAY[@]}" ./knot) >"$WORK/knot.out" 2>"$WORK/knot.err" &
    KNOT_PID=$!
    MAIN=$(find_window "Knot! Keepmind! for Windows" 150) || fail "the main window did not appear"
    find_splash
}

# Sets SPLASH to the splash window of knot (KNOT_PID), whose main window MAIN is up: the other
# window it shows, waited for up to five seconds; empty when none came.
find_splash() {
    SPLASH=""
    local id
    for _ in $(seq 1 50); do
        for id in $(xdotool search --onlyvisible --pid "$KNOT_PID" 2>/dev/null); do
            [ "$id" != "$MAIN" ] && SPLASH=$id && return 0
        done
        sleep 0.1
    done
}

# The splash window goes after three seconds; waits (up to ten) for it to go, then for the main
# window to be drawn.
wait_splash() {
    if [ -n "$SPLASH" ]; then
        for _ in $(seq 1 100); do
            xwininfo -id "$SPLASH" 2>/dev/null | grep -q "Map State: IsViewable" || break
            kill -0 "$KNOT_PID" 2>/dev/null || break
            sleep 0.1
        done
        xwininfo -id "$SPLASH" 2>/dev/null | grep -q "Map State: IsViewable" && fail "the splash window stayed"
    fi
    kill -0 "$KNOT_PID" 2>/dev/null || fail "knot ended early"
    wait_drawn "$MAIN" || fail "the main window was not drawn after the splash"
}

# launch_knot, then the splash phase ended as a user ends it, by a key (Shift, which does nothing
# else), and the main window drawn: knot started with the environment assignments given; sets
# KNOT_PID and MAIN. (launch_knot and wait_splash instead see the phase end by itself.)
start_knot() {
    launch_knot "$@"
    xdotool windowfocus --sync "$MAIN" 2>/dev/null
    xdotool key shift
    wait_splash
}

# Waits up to ten seconds for the program started as KNOT_PID, named $1 in messages, to end; it
# must end with status 0. $2, if given, says after what.
wait_program_end() {
    local name=$1 after=${2:+ after $2}
    for _ in $(seq 1 100); do
        kill -0 "$KNOT_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$KNOT_PID" 2>/dev/null && fail "$name did not end$after"
    wait "$KNOT_PID"
    local status=$?
    KNOT_PID=""
    [ "$status" -eq 0 ] || fail "$name ended with status $status"
}

# Waits up to ten seconds for knot to end after $1; it must end with status 0.
wait_knot_end() {
    wait_program_end knot "$1"
}

# File, Exit in the main window $1; knot must end with status 0.
exit_by_file_menu() {
    menu "$1" alt+f x
    wait_knot_end "File, Exit"
}

# The number of pixels of colour $2 (an ImageMagick colour such as 'rgb(255,0,0)') in image $1.
count_colour() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Fails unless image $1 has at least $3 pixels of colour $2; the message $4 shows the number
# found where it has %d.
require_colour() {
    local count
    count=$(count_colour "$1" "$2")
    [ "$count" -ge "$3" ] || fail "$(printf "$4" "$count")"
}

# True when the window $1 tells the window manager it can be neither resized nor maximized: its
# _MOTIF_WM_HINTS name functions and decorations, without resizing (0x2), maximizing (0x10), a
# sizing border (0x4) or a maximize button (0x40).
offers_fixed_size_only() {
    local hints flags functions decorations
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r flags functions decorations _ <<<"$hints"
    [ -n "$decorations" ] || return 1
    (( (flags & 3) == 3 && (functions & 0x13) == 0 && (decorations & 0x45) == 0 ))
}

# The CPU time of all of knot's threads (KNOT_PID), in nanoseconds, from the scheduler.
cpu_ns() {
    local sum=0 run
    for f in /proc/"$KNOT_PID"/task/*/schedstat; do
        read -r run _ < "$f"
        sum=$((sum + run))
    done
    echo "$sum"
}
