# Driving the simulator's main window: widget places, start and quit, clicks,
# screenshots and pixel checks. Source after xvfb.sh and x_scratch, with $tq5
# set; failures are counted in $failures through fail().

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Widgets, in window coordinates.
GO="870 650"; INIT="740 650"; QUIT="880 30"; ZOOM_OUT="60 30"; ZOOM_IN="90 30"; SM="435 30"; ABOUT="800 30"
event_line() { echo "690 $((90 + 17 * ($1 - 1)))"; }
bool_line() { echo "820 $((90 + 17 * ($1 - 1)))"; }
# Two pixels inside the left edge of the square of the step at grid (x, y), scale 30, at mid-height.
step_at() { echo "$((30 * $1 - 13)) $((60 + 30 * $2))"; }

red=255,0,0
white=255,255,255
green=0,255,0
black=0,0,0

start() {  # start NAME ARGS...: runs tq5, sets $pid and $w
    local name=$1
    shift
    "$tq5" "$@" >"$name.out" 2>"$name.err" &
    pid=$!
    w=$(x_wait_window '^tq5$') || true
    [ -n "$w" ] || { fail "$name: no main window"; return 1; }
    sleep 0.5
}
click() { x_click "$w" $1; sleep 0.3; }
shot() { x_shot "$shots/$1.png" "$w"; }
pixel() { x_pixel "$shots/$1.png" $2 $3; }
expect_pixel() {  # expect_pixel SHOT "X Y" COLOUR WHAT
    local got
    got=$(pixel "$1" $2)
    [ "$got" = "$3" ] || fail "$1: $4 is $got, expected $3"
}
# Ticked boxes hold dark pixels; an empty box is all white inside.
ticked() {
    local x y
    read -r x y <<<"$2"
    convert "$shots/$1.png" -crop 7x7+$((x - 3))+$((y - 3)) -colorspace gray -threshold 50% -format '%[fx:mean<0.95]' info:
}
expect_tick() {  # expect_tick SHOT "X Y" 0|1 WHAT
    [ "$(ticked "$1" "$2")" = "$3" ] || fail "$1: $4 ticked is $(ticked "$1" "$2"), expected $3"
}
quit() {
    click "$QUIT"
    local status
    status=$(x_wait_exit "$pid" 10)
    [ "$status" = 0 ] || fail "$1: quit gave status $status"
}

# wait_pixel SHOT "X Y" COLOUR WHAT [SECONDS]: screenshots until the pixel
# has the colour (a loaded machine may paint late); fails after SECONDS (5).
wait_pixel() {
    local i got
    for i in $(seq $((${5:-5} * 5))); do
        shot "$1"
        got=$(pixel "$1" $2)
        [ "$got" = "$3" ] && return 0
        sleep 0.2
    done
    fail "$1: $4 is $got, expected $3"
    return 1
}

# close_box ID: Return until the box is gone; on a loaded machine a key
# sent to a box that is mapped but not yet drawn can be lost.
close_box() {
    local i
    for i in 1 2 3 4 5; do
        x_key "$1" Return
        sleep 1
        xdotool search --onlyvisible --name '^$' 2>/dev/null | grep -qx "$1" || return 0
    done
}

# start_after_box NAME ARGS...: runs tq5, which shows one box before its
# main window (kept as NAME-box.png), closes the box, then as start.
start_after_box() {
    local name=$1 b
    shift
    "$tq5" "$@" >"$name.out" 2>"$name.err" &
    pid=$!
    b=$(x_wait_window '^$' 10) || true
    if [ -n "$b" ]; then
        sleep 0.3
        x_shot "$shots/$name-box.png"
        close_box "$b"
    else
        fail "$name: no box before the window"
    fi
    w=$(x_wait_window '^tq5$') || true
    [ -n "$w" ] || { fail "$name: no main window"; return 1; }
    sleep 0.5
}
