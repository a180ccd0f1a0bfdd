# Headless GUI harness: a private Xvfb display and a few xdotool/import
# helpers. Source it, call xvfb_start; the display (by pid) and its scratch
# folder are removed when the sourcing shell exits, however it exits.

xvfb_stop() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    fi
    [ -n "${XVFB_DIR:-}" ] && rm -rf "$XVFB_DIR"
    XVFB_DIR=
}

xvfb_start() {
    XVFB_DIR=$(mktemp -d)
    trap xvfb_stop EXIT
    trap 'exit 130' INT TERM
    # -displayfd picks a free display and writes its number once the server is ready.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$XVFB_DIR/display" 2>"$XVFB_DIR/log" &
    XVFB_PID=$!
    local i
    for i in $(seq 100); do
        if [ -s "$XVFB_DIR/display" ]; then
            export DISPLAY=":$(head -n 1 "$XVFB_DIR/display")"
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "xvfb: server did not start" >&2
    cat "$XVFB_DIR/log" >&2
    return 1
}

# A scratch folder for the running test, removed with the display on exit:
# sets $work and $shots (${TQ5_SHOTS:-$work}, where screenshots stay) and
# enters $work.
x_scratch() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"; xvfb_stop' EXIT
    shots=${TQ5_SHOTS:-$work}
    cd "$work" || exit 1
}

# Prints the id of the first visible window whose name matches the regular
# expression $1, waiting up to ${2:-10} seconds.
x_wait_window() {
    timeout "${2:-10}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# Starts CMD... in the background and waits for its window, named to match
# the regular expression $1: sets $x_pid and $x_win. Without a window it
# stops the command and fails.
x_launch() {
    "${@:2}" >/dev/null 2>&1 &
    x_pid=$!
    x_win=$(x_wait_window "$1") || true
    [ -n "$x_win" ] && return 0
    kill "$x_pid" 2>/dev/null
    wait "$x_pid" 2>/dev/null
    return 1
}

# Waits until no visible window matches $1 (up to ${2:-10} seconds).
x_wait_gone() {
    local i
    for i in $(seq $((${2:-10} * 10))); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# A bare "click 1" can be lost: move, settle, then click.
x_click() {
    xdotool mousemove --window "$1" "$2" "$3" sleep 0.2 click 1
}

x_key() {
    xdotool windowfocus --sync "$1" key --delay 50 "${@:2}"
}

x_type() {
    xdotool windowfocus --sync "$1" type --delay 20 "$2"
}

# Screenshot of window $2 (default: the whole screen) into file $1.
x_shot() {
    import -window "${2:-root}" "$1"
}

# Colour of pixel ($2,$3) of image $1 as "r,g,b" (0-255).
x_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Waits up to ${2:-10} seconds for process $1 to end; prints its exit status.
x_wait_exit() {
    local i
    for i in $(seq $((${2:-10} * 10))); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            echo $?
            return 0
        fi
        sleep 0.1
    done
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    echo timeout
    return 1
}
