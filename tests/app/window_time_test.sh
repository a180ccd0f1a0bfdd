#!/usr/bin/env bash
# The window on a chart with timers: the date in the strip above the chart,
# the next timer date (n), INIT at the current date, a run that follows the
# wall clock (r; ] and [ for the speed), a tick that reacts at once while running,
# the time left beside a counting timer, and timer reactions reaching the
# shared-memory block. An untimed chart's strip stays empty. Screenshots
# stay in ${TQ5_SHOTS:-the scratch folder}.
#   window_time_test.sh TQ5 TQ5_COMPILE EXAMPLES IOSHARE_SERVER
set -u
tq5=$1
compile=$2
examples=$3
server=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/xvfb.sh"
x_scratch
cp "$examples"/toggle.gt "$examples"/toggle.blif .
. "$here/../harness/tq5_window.sh"

# Step 0 leaves after 2 s, step 1 after 3 s; the lamp of step 1 is on for
# its first second only; step 2 waits for a.
cat >timed.gt <<'EOF'
Name: timed
Input: "a" : event EndInput:
Output: "lamp" : bool EndOutput:
Step:
IS: 0 3 2
NS: 1 3 6 Action: 0 "N" : "not 1s/X1" EndAction:
NS: 2 3 10
EndStep:
Transition:
0 3 4 FR: (0) TO: (1) : "2s/X0",
1 3 8 FR: (1) TO: (2) : "3s/X1",
2 3 12 FR: (2) TO: (0) : "a"
EndTransition:
Link:
BeginLink: Conv: IdentS: 0 Line: 60 60 60 40 EndLine: IdentT: 0 Line: 60 60 60 80 EndLine: EndLink:
BeginLink: Div: IdentT: 0 Line: 60 100 60 80 EndLine: IdentS: 1 Line: 60 100 60 120 EndLine: EndLink:
BeginLink: Conv: IdentS: 1 Line: 60 140 60 120 EndLine: IdentT: 1 Line: 60 140 60 160 EndLine: EndLink:
BeginLink: Div: IdentT: 1 Line: 60 180 60 160 EndLine: IdentS: 2 Line: 60 180 60 200 EndLine: EndLink:
BeginLink: Conv: IdentS: 2 Line: 60 220 60 200 EndLine: IdentT: 2 Line: 60 220 60 240 EndLine: EndLink:
BeginLink: Div: IdentT: 2 Line: 60 260 60 240 EndLine:
  IdentS: 0 Line: 60 260 60 270 20 270 20 20 60 20 60 40 EndLine: EndLink:
EndLinkTable:
Assertion: EndAssertion:
EOF
"$compile" --quiet timed >compile.out 2>&1 || fail "timed.gt does not compile: $(cat compile.out)"

# Regions in window coordinates, as "X Y W H": the date's text; where a
# time left stands, right of the receptivity of the transition at grid row
# $1 and right of the lamp's box.
DATE="10 41 150 18"
beside_receptivity() { echo "112 $((60 + 30 * $1 - 10)) 250 20"; }
BESIDE_LAMP="226 230 170 20"
LAMP="140 230"

# The pixels of a region, as one hash: two shots showing the same text agree.
region() {
    local x y wd ht
    read -r x y wd ht <<<"$2"
    convert "$shots/$1.png" -crop "${wd}x${ht}+${x}+${y}" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1
}
# How many pixels of a region are clearly blue (the time left's colour).
blue_in() {
    local x y wd ht
    read -r x y wd ht <<<"$2"
    convert "$shots/$1.png" -crop "${wd}x${ht}+${x}+${y}" +repage -depth 8 txt:- |
        awk 'NR > 1 { split($2, c, /[(),]/); if (c[4] > 128 && c[2] < 100 && c[3] < 100) n++ } END { print n + 0 }'
}
expect_time_left() {  # expect_time_left SHOT REGION yes|no WHAT
    local n
    n=$(blue_in "$1" "$2")
    if [ "$3" = yes ]; then
        [ "$n" -gt 5 ] || fail "$1: no time left $4"
    else
        [ "$n" = 0 ] || fail "$1: a time left $4"
    fi
}
# Dark pixels in a region: the date's text is written there.
dark_in() {
    local x y wd ht
    read -r x y wd ht <<<"$2"
    convert "$shots/$1.png" -crop "${wd}x${ht}+${x}+${y}" +repage -colorspace gray -threshold 50% -negate \
        -format '%[fx:int(mean*w*h)]' info:
}

# An untimed chart: nothing in the strip between the buttons and the chart.
if start untimed toggle; then
    shot untimed
    [ "$(convert "$shots/untimed.png" -crop 650x20+0+40 +repage -format '%k' info:)" = 1 ] ||
        fail "untimed: the strip above the chart is not empty"
    quit untimed
fi

if start timed timed; then
    shot time-start
    [ "$(dark_in time-start "$DATE")" -gt 20 ] || fail "time-start: no date in the strip"
    expect_pixel time-start "$(step_at 3 2)" $red "initial step 0"
    expect_time_left time-start "$(beside_receptivity 4)" yes "beside 2s/X0 at the start"
    expect_time_left time-start "$(beside_receptivity 8)" no "beside 3s/X1 while step 1 is inactive"

    # n: to 2 s, where step 0's delay ends; its time left goes, step 1's come.
    x_key "$w" n
    wait_pixel time-n1 "$(step_at 3 6)" $red "step 1 at the first timer date"
    expect_pixel time-n1 "$(step_at 3 2)" $white "step 0 at the first timer date"
    expect_pixel time-n1 "$LAMP" $green "lamp during step 1's first second"
    expect_time_left time-n1 "$(beside_receptivity 4)" no "beside 2s/X0 once step 0 is left"
    expect_time_left time-n1 "$(beside_receptivity 8)" yes "beside 3s/X1 once step 1 is active"
    expect_time_left time-n1 "$BESIDE_LAMP" yes "beside the lamp during its second"
    [ "$(region time-n1 "$DATE")" != "$(region time-start "$DATE")" ] || fail "time-n1: the date did not move"

    # n: to 3 s, where the lamp's second ends; step 1 stays.
    x_key "$w" n
    wait_pixel time-n2 "$LAMP" $white "lamp after step 1's first second"
    expect_pixel time-n2 "$(step_at 3 6)" $red "step 1 after its first second"
    expect_time_left time-n2 "$BESIDE_LAMP" no "beside the lamp once it is off"
    expect_time_left time-n2 "$(beside_receptivity 8)" yes "beside 3s/X1 after one second"

    # n: to 5 s, where step 1's delay ends.
    x_key "$w" n
    wait_pixel time-n3 "$(step_at 3 10)" $red "step 2 at the third timer date"
    expect_time_left time-n3 "$(beside_receptivity 8)" no "beside 3s/X1 once step 1 is left"

    # INIT reacts at the current date: the date stays, step 0's delay restarts.
    x_key "$w" i
    wait_pixel time-init "$(step_at 3 2)" $red "step 0 after INIT"
    expect_time_left time-init "$(beside_receptivity 4)" yes "beside 2s/X0 after INIT"
    [ "$(region time-init "$DATE")" = "$(region time-n3 "$DATE")" ] || fail "time-init: INIT moved the date"

    # Run at x1: the date and the time left move by themselves, and step 0
    # leaves about 2 s later.
    x_key "$w" r
    sleep 0.5
    shot time-run-a
    sleep 0.5
    shot time-run-b
    [ "$(region time-run-a "$DATE")" != "$(region time-run-b "$DATE")" ] ||
        fail "time-run: the date stands still while running"
    [ "$(region time-run-a "$(beside_receptivity 4)")" != "$(region time-run-b "$(beside_receptivity 4)")" ] ||
        fail "time-run: the time left beside 2s/X0 stands still while running"
    wait_pixel time-run-1 "$(step_at 3 6)" $red "step 1, reached by the run" 8
    # x10: step 1's 3 s pass in 0.3 s.
    x_key "$w" bracketright
    wait_pixel time-run-2 "$(step_at 3 10)" $red "step 2, reached by the run at x10" 3
    # A tick while running reacts at once; at x0.1 step 0 then stays for 20 s.
    x_key "$w" bracketleft bracketleft
    click "$(event_line 1)"
    wait_pixel time-tick "$(step_at 3 2)" $red "step 0 after a, ticked while running" 2
    expect_tick time-tick "$(event_line 1)" 0 "event a after its reaction"

    # Pause: the date stands still.
    x_key "$w" r
    sleep 0.3
    shot time-paused-a
    sleep 0.5
    shot time-paused-b
    [ "$(region time-paused-a "$DATE")" = "$(region time-paused-b "$DATE")" ] ||
        fail "time-paused: the date moves while paused"
    expect_pixel time-paused-b "$(step_at 3 2)" $red "step 0 while paused"
    quit timed
fi

# With the shared block attached, each timer reaction emits like any other
# (the block's clock rises once per reaction, an initialisation aside),
# after n and while running alike.
expect_outputs() {  # expect_outputs WHAT LINE...
    local what=$1 line got
    shift
    for line in "$@"; do
        got=
        read -r -t 5 got <&"${SERVER[0]}"
        [ "$got" = "$line" ] || fail "shared block, $what: the server saw '$got', expected '$line'"
    done
}
if [ -e /dev/shm/Global_IOshare ]; then
    fail "shared block: /dev/shm/Global_IOshare exists already (another server?)"
else
    coproc SERVER { "$server" a lamp; }
    read -r -t 5 ready <&"${SERVER[0]}"
    [ "${ready:-}" = "ready /Global_IOshare" ] || fail "shared block: server says '${ready:-}'"
    if start shared timed -automemlink 1; then
        x_key "$w" n n n
        expect_outputs "next timer dates" "outputs 1: lamp=1" "outputs 2: lamp=0" "outputs 3: lamp=0"
        x_key "$w" i bracketright r
        expect_outputs "running" "outputs 4: lamp=1" "outputs 5: lamp=0" "outputs 6: lamp=0"
        wait_pixel shared-run "$(step_at 3 10)" $red "step 2, reached by the run with the block attached"
        quit shared
    fi
    echo end >&"${SERVER[1]}"
    wait "$SERVER_PID" 2>/dev/null
fi

exit $((failures > 0))
