#!/usr/bin/env bash
# What the window shows and accepts beyond the reaction itself: outputs and
# firable transitions in colour, evolution to a stable situation, scrolling
# over the whole chart, keys, mismatched pairs and an early window in service
# mode. Screenshots stay in ${TQ5_SHOTS:-the scratch folder}.
#   window_user_test.sh TQ5 EXAMPLES TQ5_RUN GEN_CHART
set -u
tq5=$1
examples=$2
batch=$3
gen_chart=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/xvfb.sh"
x_scratch
cp "$examples"/*.gt "$examples"/*.blif "$here"/data/* .
. "$here/../harness/tq5_window.sh"

# Service mode: the window is drawn before the service peer says anything.
coproc MUTE { python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
sys.stdin.read()'; }
mute_pid=$MUTE_PID
read -r -t 5 port <&"${MUTE[0]}"
if [ -z "${port:-}" ]; then
    fail "mute peer: did not start"
elif start mute toggle -autosocklink 127.0.0.1 "$port"; then
    wait_pixel mute-start "$(step_at 3 2)" $white "step 0 before the first service message"
    kill "$pid"
    wait "$pid" 2>/dev/null
fi
kill "$mute_pid" 2>/dev/null
wait "$mute_pid" 2>/dev/null

# An automaton input the chart lacks (q, read by step 0's equation): one
# alert sums up the mismatch, then the window runs with q held at 0.
if start_after_box held held; then
    click "$(event_line 1)"
    click "$GO"
    wait_pixel held-go "$(step_at 3 6)" $red "step 1 after a, q held at 0"
    quit held
fi
grep -q "Impossible evaluation" held.err && fail "held: the evaluation failed"
grep -q "^  input q doesn't exist in gt file: held at 0$" held.err || fail "held: no warning naming q"

# Colours on the chart (scale 30): a transition's bar is green while it can
# fire with the ticks of the moment; an action's boxes are green while its
# output is on. Toggle: transition 0 at (3, 4), transition 1 at (3, 8),
# step 1's action lamp in the row of step 1 (its box from x 135).
bar_at() { echo "$((30 * $1 - 5)) $((60 + 30 * $2))"; }
LAMP="140 230"
if start colours toggle; then
    wait_pixel colours-start "$(bar_at 3 4)" $black "transition 0 with nothing ticked"
    expect_pixel colours-start "$LAMP" $white "lamp's box at the start"
    click "$(event_line 1)"
    wait_pixel colours-ticked "$(bar_at 3 4)" $green "transition 0 with a ticked"
    click "$(event_line 1)"
    wait_pixel colours-unticked "$(bar_at 3 4)" $black "transition 0 with a unticked again"
    click "$(event_line 1)"
    x_key "$w" g
    wait_pixel colours-go "$LAMP" $green "lamp's box once step 1 is active"
    expect_pixel colours-go "$(step_at 3 6)" $red "step 1 after a"
    expect_pixel colours-go "$(bar_at 3 4)" $black "transition 0 once step 0 is inactive"
    expect_pixel colours-go "$(bar_at 3 8)" $black "transition 1 once a is gone"
    expect_pixel colours-go "122 230" $green "lamp's qualifier cell"
    click "$(event_line 1)"
    wait_pixel colours-ready "$(bar_at 3 8)" $green "transition 1 with a ticked again"
    # The colours survive a zoom there and back.
    x_key "$w" minus plus
    sleep 0.5
    wait_pixel colours-zoomed "$LAMP" $green "lamp's box after zooming"
    expect_pixel colours-zoomed "$(bar_at 3 8)" $green "transition 1 after zooming"
    quit colours
fi

# A P action is on only in the reaction that activates its step.
FLASH="140 260"
if start pulse blink; then
    click "$(bool_line 1)"
    click "$GO"
    wait_pixel pulse-entered "$FLASH" $green "flash when step 1 becomes active"
    expect_pixel pulse-entered "$LAMP" $green "lamp when step 1 becomes active"
    click "$(bool_line 1)"
    click "$GO"
    wait_pixel pulse-stays "$FLASH" $white "flash while step 1 stays active"
    expect_pixel pulse-stays "$LAMP" $green "lamp while step 1 stays active"
    quit pulse
fi

# GO until stable: go with b held reaches steps 2 and 3 in one press (GO
# needs two), and tq5-run --stable agrees.
STABLE="800 670"
if start stable parallel; then
    click "$(event_line 1)"
    click "$(bool_line 1)"
    click "$STABLE"
    wait_pixel stable-go "$(step_at 3 10)" $red "step 3 after go with b held, until stable"
    expect_pixel stable-go "$(step_at 9 6)" $red "step 2 after go with b held, until stable"
    expect_pixel stable-go "$(step_at 3 6)" $white "step 1 after go with b held, until stable"
    expect_pixel stable-go "$(step_at 6 2)" $white "step 0 after go with b held, until stable"
    expect_tick stable-go "$(event_line 1)" 0 "event go after GO until stable"
    expect_tick stable-go "$(bool_line 1)" 1 "level b after GO until stable"
    quit stable
    [ "$(printf 'go b\n' | "$batch" parallel --quiet --stable | sed -n 2p | cut -f2)" = "2 3" ] ||
        fail "stable: tq5-run --stable does not reach steps 2 and 3"
fi

# A cycle of transient situations: the key s stops after 2 x (2 + 1)
# reactions with an alert, and shows the situation reached (step 0).
if start blink blink; then
    click "$(bool_line 1)"
    x_key "$w" s
    b=$(x_wait_window '^$' 10) || true
    if [ -z "$b" ]; then
        fail "blink: no alert for a chart that never settles"
    else
        x_shot "$shots/blink-alert.png"
        x_key "$b" Return
        sleep 0.3
    fi
    grep -q "no stable situation after 6 reactions: steps 0 1 keep changing" blink.err ||
        fail "blink: no line naming the steps that keep changing"
    wait_pixel blink-after "$(step_at 3 2)" $red "step 0 after six reactions"
    expect_pixel blink-after "$(step_at 3 6)" $white "step 1 after six reactions"
    quit blink
fi

# The lowest run of at least MIN rows of the sheet (window y 60 to 659)
# whose pixels in column X have the colour HEX (as FFFFFF): prints the
# window row where it ends, or nothing.
lowest_run() {  # lowest_run SHOT X HEX MIN
    convert "$shots/$1.png" -crop 1x600+$2+60 +repage -depth 8 txt:- |
        awk -v want="#$3" -v min="$4" 'NR > 1 {
            split($1, at, /[,:]/)
            run = $3 == want ? run + 1 : 0
            if (run >= min) found = at[2] + 60
        } END { if (found != "") print found }'
}

# Scrolling to the end of a 1,000-step chart shows its last step, whole,
# near the bottom of the sheet, at the smallest, the usual and the largest
# scale. Column xs - s/2 + 1 crosses only the squares of the steps in the
# last step's column x (inside their outline: white); at scale 2, where a
# square is all outline, column 2x - 1 crosses them (2 black rows) and
# single-row lines.
"$gen_chart" 1000 big >/dev/null
if start big big; then
    read -r last_x last_y <<<"$(sed -n 's/^[A-Z]*S: 999 \([0-9]*\) \([0-9]*\).*/\1 \2/p' big.gt)"
    [ "${last_y:-}" = 3122 ] || fail "big: the generator put step 999 at row '${last_y:-}', the checks below expect 3122"
    [ "$(sed -n 's/^IS: 0 \([0-9]*\) .*/\1/p' big.gt)" = "${last_x:-}" ] || fail "big: steps 0 and 999 not in one column"
    inside=$((30 * last_x - 14))
    shot big-top
    [ -n "$(lowest_run big-top $inside FF0000 28)" ] || fail "big: the initial step is not shown at the start"
    zoom_keys=""
    for scale in 30 50 2; do
        case $scale in 50) zoom_keys="plus plus" ;; 2) zoom_keys=$(printf 'minus %.0s' 1 2 3 4 5 6 7 8 9) ;; esac
        [ -n "$zoom_keys" ] && x_key "$w" $zoom_keys
        x_key "$w" End
        colour=FFFFFF column=$((last_x * scale - scale / 2 + 1)) whole=$((scale - 2))
        [ $scale = 2 ] && colour=000000 column=$((2 * last_x - 1)) whole=2
        ok=""
        for i in 1 2 3 4 5 6 7 8 9 10; do
            sleep 0.3
            shot big-end-$scale
            row=$(lowest_run big-end-$scale $column $colour $whole)
            [ -n "$row" ] && [ "$row" -ge $((660 - 5 * scale)) ] && { ok=1; break; }
        done
        [ $scale = 2 ] || [ -z "$(lowest_run big-end-$scale $column FF0000 $whole)" ] ||
            fail "big: at scale $scale the initial step still shows after End"
        [ -n "$ok" ] || fail "big: at scale $scale the last step is not whole near the sheet's bottom (lowest square ends at ${row:-none})"
    done
    # The slider reaches the end too: back to the top at scale 30, then its
    # knob dragged to the bottom.
    x_key "$w" plus plus plus plus plus plus plus Home
    ok=""
    for i in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.3
        shot big-home
        [ -n "$(lowest_run big-home $inside FF0000 28)" ] && { ok=1; break; }
    done
    [ -n "$ok" ] || fail "big: Home does not bring the initial step back"
    xdotool mousemove --window "$w" 660 70 sleep 0.2 mousedown 1 mousemove --window "$w" 660 700 sleep 0.2 mouseup 1
    ok=""
    for i in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.3
        shot big-slider
        row=$(lowest_run big-slider $inside FFFFFF 28)
        [ -n "$row" ] && [ "$row" -ge 510 ] && [ -z "$(lowest_run big-slider $inside FF0000 28)" ] && { ok=1; break; }
    done
    [ -n "$ok" ] || fail "big: the slider's end does not show the last step (lowest square ends at ${row:-none})"
    # One notch of the wheel over the sheet scrolls up by two cells.
    xdotool mousemove --window "$w" 300 300 sleep 0.2 click 4
    ok=""
    for i in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.3
        shot big-wheel
        [ "$(lowest_run big-wheel $inside FFFFFF 28)" = $((row + 60)) ] && { ok=1; break; }
    done
    [ -n "$ok" ] || fail "big: a wheel notch moved the last step from $row to $(lowest_run big-wheel $inside FFFFFF 28)"
    quit big
fi

exit $((failures > 0))
