#!/usr/bin/env bash
# The real simulator on the bundled examples, driven with xdotool clicks on
# its widgets and checked by sampling screenshots, on the private display
# that with-xvfb started. Screenshots stay in ${TQ5_SHOTS:-the scratch folder}.
#   window_test.sh TQ5 EXAMPLES IOSHARE_SERVER TQ5_RUN
set -u
tq5=$1
examples=$2
server=$3
batch=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/xvfb.sh"
x_scratch
cp "$examples"/*.gt "$examples"/*.blif .
. "$here/../harness/tq5_window.sh"

# Toggle: the initial step is painted without a click; an event acts once.
if start toggle toggle; then
    shot toggle-start
    expect_pixel toggle-start "$(step_at 3 2)" $red "initial step 0"
    expect_pixel toggle-start "$(step_at 3 6)" $white "step 1"
    click "$(event_line 1)"
    click "$GO"
    shot toggle-go
    expect_pixel toggle-go "$(step_at 3 6)" $red "step 1 after a"
    expect_pixel toggle-go "$(step_at 3 2)" $white "step 0 after a"
    expect_tick toggle-go "$(event_line 1)" 0 "event a after GO"
    click "$GO"
    shot toggle-go-again
    expect_pixel toggle-go-again "$(step_at 3 6)" $red "step 1 after a GO without a"
    click "$(event_line 1)"
    click "$GO"
    shot toggle-back
    expect_pixel toggle-back "$(step_at 3 2)" $red "step 0 after the second a"
    # Zoom: seven "-" reach scale 2 and stop there; "+" reaches 50 and stops.
    for i in 1 2 3 4 5 6 7 8; do click "$ZOOM_OUT"; done
    shot toggle-scale-2
    expect_pixel toggle-scale-2 "5 64" 0,0,0 "step 0's square at scale 2"
    expect_pixel toggle-scale-2 "$(step_at 3 2)" 192,192,192 "where step 0 was at scale 30"
    for i in 1 2 3 4 5 6 7 8 9 10; do click "$ZOOM_IN"; done
    shot toggle-scale-50
    expect_pixel toggle-scale-50 "127 160" $red "step 0 at scale 50"
    quit toggle
fi

# Parallel: a boolean tick stays; INIT returns to the initial situation.
if start parallel parallel; then
    click "$(event_line 1)"   # go
    click "$(bool_line 1)"    # b
    click "$GO"
    shot parallel-go
    expect_pixel parallel-go "$(step_at 3 6)" $red "step 1 after go"
    expect_pixel parallel-go "$(step_at 9 6)" $red "step 2 after go"
    expect_pixel parallel-go "$(step_at 6 2)" $white "step 0 after go"
    expect_tick parallel-go "$(bool_line 1)" 1 "boolean b after GO"
    expect_tick parallel-go "$(event_line 1)" 0 "event go after GO"
    click "$GO"
    shot parallel-b
    expect_pixel parallel-b "$(step_at 3 10)" $red "step 3 with b held"
    click "$INIT"
    shot parallel-init
    expect_pixel parallel-init "$(step_at 6 2)" $red "step 0 after INIT"
    expect_pixel parallel-init "$(step_at 3 10)" $white "step 3 after INIT"
    quit parallel
fi

# The batch runner, given the same inputs, reaches the same steps as the
# window did (both react through one engine): agree BASE STIMULI STEPS SHOTS...
# with STEPS as "name:x,y ..." and one screenshot per stimuli line.
agree() {
    local base=$1 stimuli=$2 steps=$3 r=0 shot line active step name xy colour expected
    shift 3
    printf '%s' "$stimuli" | "$batch" "$base" --quiet >"$base.batch" 2>/dev/null || fail "agree $base: tq5-run failed"
    for shot in "$@"; do
        r=$((r + 1))
        line=$(sed -n "$((r + 1))p" "$base.batch")
        active=" $(cut -f2 <<<"$line") "
        for step in $steps; do
            name=${step%%:*}
            xy=${step#*:}
            colour=$(pixel "$shot" $(step_at ${xy%,*} ${xy#*,}))
            expected=$white
            [[ $active == *" $name "* ]] && expected=$red
            [ "$colour" = "$expected" ] || fail "agree $base: step $name after reaction $r: window $colour, tq5-run says '$line'"
        done
    done
}
agree toggle $'a\n\na\n' "0:3,2 1:3,6" toggle-go toggle-go-again toggle-back
agree parallel $'go b\n\ninit b\n' "0:6,2 1:3,6 2:9,6 3:3,10 4:9,10" parallel-go parallel-b parallel-init
if start choice choice; then
    for event in 2 3 1; do  # b, c, a: right branch, back to step 0, left branch
        click "$(event_line $event)"
        click "$GO"
        shot choice-$event
    done
    quit choice
    agree choice $'b\nc\na\n' "0:6,2 1:3,6 2:9,6" choice-2 choice-3 choice-1
fi

# Choice with an assertion that forbids a and b together.
sed 's/Assertion: EndAssertion:/Assertion: "not (a and b)" EndAssertion:/' choice.gt >guarded.gt
cp choice.blif guarded.blif
if start guarded guarded; then
    click "$(event_line 1)"
    click "$(event_line 2)"
    click "$GO"
    b=$(x_wait_window '^$' 5) || true
    if [ -z "$b" ]; then
        fail "guarded: no assertion alert"
    else
        x_shot "$shots/guarded-alert.png"
        x_key "$b" Return  # the alert is modal: Quit below works only once it is gone
    fi
    sleep 0.3
    shot guarded-after
    expect_pixel guarded-after "$(step_at 6 2)" $red "step 0 after the refused reaction"
    expect_pixel guarded-after "$(step_at 3 6)" $white "step 1 after the refused reaction"
    expect_tick guarded-after "$(event_line 1)" 0 "event a after the refused reaction"
    expect_tick guarded-after "$(event_line 2)" 0 "event b after the refused reaction"
    # A refused initialisation shows the initial situation, not an empty chart.
    click "$(event_line 1)"
    click "$(event_line 2)"
    click "$INIT"
    b=$(x_wait_window '^$' 5) || true
    [ -n "$b" ] && x_key "$b" Return || fail "guarded: no assertion alert at INIT"
    sleep 0.3
    shot guarded-init
    expect_pixel guarded-init "$(step_at 6 2)" $red "initial step 0 after the refused initialisation"
    expect_pixel guarded-init "$(step_at 3 6)" $white "step 1 after the refused initialisation"
    quit guarded
fi

# The shared block: inputs from the server reach the lists and the steps,
# outputs reach the block, its clock rising once per ordinary reaction.
if [ -e /dev/shm/Global_IOshare ]; then
    fail "shared block: /dev/shm/Global_IOshare exists already (another server?)"
else
    coproc SERVER { "$server" a lamp; }
    read -r -t 5 ready <&"${SERVER[0]}"
    [ "${ready:-}" = "ready /Global_IOshare" ] || fail "shared block: server says '${ready:-}'"
    if start shared toggle -automemlink 1; then
        echo "set a 1" >&"${SERVER[1]}"
        echo tick >&"${SERVER[1]}"
        read -r -t 5 line1 <&"${SERVER[0]}"
        sleep 0.3
        shot shared-a
        [ "${line1:-}" = "outputs 1: lamp=1" ] || fail "shared block: after a, the server saw '${line1:-}'"
        expect_pixel shared-a "$(step_at 3 6)" $red "step 1 after a from the block"
        expect_tick shared-a "$(event_line 1)" 1 "event a mirrored from the block"
        echo "set a 0" >&"${SERVER[1]}"
        echo tick >&"${SERVER[1]}"
        read -r -t 5 line2 <&"${SERVER[0]}"
        [ "${line2:-}" = "outputs 2: lamp=1" ] || fail "shared block: then '${line2:-}'"
        # The button shows the block attached; one press detaches it.
        click "$SM"
        echo "set a 1" >&"${SERVER[1]}"
        echo tick >&"${SERVER[1]}"
        read -r -t 1 line3 <&"${SERVER[0]}"
        [ -z "${line3:-}" ] || fail "shared block: still attached after SM Connection ('$line3')"
        quit shared
    fi
    echo end >&"${SERVER[1]}"
    wait "$SERVER_PID" 2>/dev/null
fi

# Receptive steps (EXPORTED_RE) take colour 223 unless they are active: here
# both steps are receptive while step 0 is active, so step 0 stays red.
cp toggle.gt receptive.gt
sed -e 's/^.outputs EXPORTED_ZX0 EXPORTED_ZX1 lamp$/.outputs EXPORTED_ZX0 EXPORTED_ZX1 EXPORTED_RE0 EXPORTED_RE1 lamp/' \
    -e 's/^.end$/.names N0 EXPORTED_RE0\n1 1\n.names N0 EXPORTED_RE1\n1 1\n.end/' toggle.blif >receptive.blif
if start receptive receptive; then
    shot receptive-start
    expect_pixel receptive-start "$(step_at 3 2)" $red "active and receptive step 0"
    receptive_colour=$(pixel receptive-start $(step_at 3 6))
    [ "$receptive_colour" != $white ] && [ "$receptive_colour" != $red ] ||
        fail "receptive step 1 is $receptive_colour, expected the receptive colour"
    click "$(event_line 1)"
    click "$GO"
    shot receptive-go
    expect_pixel receptive-go "$(step_at 3 2)" $white "step 0 after a"
    expect_pixel receptive-go "$(step_at 3 6)" $red "step 1 after a"
    quit receptive
fi

# A chart input the automaton lacks, and a latch whose step the chart lacks:
# one warning each on standard error, then one alert that sums up every
# mismatch, then the simulation runs; the input's tick is never written
# into the automaton's vector.
sed -e 's/Input: "a" : event EndInput:/Input: "a" : event "ghost" : bool EndInput:/' \
    -e 's/^NS: 1 3 6/NS: 5 3 6/' toggle.gt >odd.gt
cp toggle.blif odd.blif
if start_after_box odd odd; then
    click "$(bool_line 1)"
    click "$(event_line 1)"
    click "$GO"
    shot odd-go
    expect_pixel odd-go "$(step_at 3 2)" $white "step 0 after a (its successor, renamed, shows no colour)"
    expect_tick odd-go "$(bool_line 1)" 1 "ghost"
    quit odd
fi
grep -q "^  step X1 doesn't exist in gt file$" odd.err || fail "odd: no warning for latch X1"
grep -q "^  input ghost doesn't exist in blif file$" odd.err || fail "odd: no warning for input ghost"
grep -q "^were odd.gt and odd.blif made from the same chart? compile it again with tq5-compile$" odd.err ||
    fail "odd: no summary ending with the hint"
[ "$(grep -n 'do not match' odd.err | cut -d: -f1)" -gt "$(grep -n "input ghost doesn't exist" odd.err | cut -d: -f1)" ] ||
    fail "odd: the summary comes before the warnings"

# Service mode: a supervising peer wires the signals by name and clocks 100
# reactions; when it leaves, the loop goes on locally and still answers.
coproc PEER { python3 "$here/service_peer.py" 100; }
read -r -t 5 word port <&"${PEER[0]}"
if [ "${word:-}" != port ]; then
    fail "service: the peer did not start"
elif start service toggle -autosocklink 127.0.0.1 "$port"; then
    read -r -t 60 verdict <&"${PEER[0]}"
    [ "${verdict:-}" = done ] || fail "service: peer says '${verdict:-nothing}'"
    b=$(x_wait_window '^$' 5) || true
    if [ -z "$b" ]; then
        fail "service: the peer's leaving is not reported"
    else
        sleep 0.3
        x_shot "$shots/service-closed.png"
        x_key "$b" Return
    fi
    grep -q "closed its connection" service.err || fail "service: no line about the peer leaving"
    grep -q "^nom machine: 127.0.0.1$" service.err || fail "service: no host line"
    # A's connection is still open (its peer is gone), so its tick follows the
    # link; INIT shows that the window still answers.
    click "$INIT"
    shot service-init
    expect_pixel service-init "$(step_at 3 2)" $red "step 0 after INIT once the peer left"
    expect_pixel service-init "$(step_at 3 6)" $white "step 1 after INIT once the peer left"
    quit service
fi
wait "${PEER_PID:-}" 2>/dev/null

# A service peer that cannot be reached: the socket layer's box, then status 1.
"$tq5" toggle -autosocklink 127.0.0.1 1 >refused.out 2>refused.err &
refused=$!
b=$(x_wait_window '^$' 5) || true
if [ -n "$b" ]; then
    sleep 0.3
    x_shot "$shots/service-refused.png"
    x_key "$b" Return
else
    fail "refused: no box"
fi
got=$(x_wait_exit "$refused" 5)
[ "$got" = 1 ] || fail "refused: status $got, expected 1"

# Start-up failures: the box, the status, and the logs left behind.
startup_failure() {  # NAME BASE STATUS LOGS_THAT_EXIST LOGS_THAT_DO_NOT
    local name=$1 base=$2 status=$3
    "$tq5" "$base" >"$name.out" 2>"$name.err" &
    local p=$! b boxes=0 got i
    for i in 1 2 3; do  # the reader's own alert may come before the start-up's box
        b=$(x_wait_window '^$' 3) || true
        [ -n "$b" ] || break
        boxes=$((boxes + 1))
        sleep 0.3
        x_shot "$shots/$name-box-$boxes.png"
        x_key "$b" Return
        sleep 0.3
        kill -0 $p 2>/dev/null || break
    done
    [ "$boxes" -gt 0 ] || fail "$name: no box"
    got=$(x_wait_exit $p 5)
    [ "$got" = "$status" ] || fail "$name: status $got, expected $status"
    for f in $4; do [ -e "$f" ] || fail "$name: $f not left behind"; done
    for f in $5; do [ ! -e "$f" ] || fail "$name: $f left behind"; done
}
startup_failure no-chart nothing 1 "nothing.gt.log" "nothing_tq5.log"
# Without its automaton the chart is compiled first; one that does not
# compile stops the start with its errors, and leaves no automaton.
sed 's/: "a",/: "zz",/' toggle.gt >lonely.gt
startup_failure no-automaton lonely 1 "lonely.gt.log" "lonely.blif lonely_tq5.log"
grep -q 'lonely.gt: transition 0: receptivity "zz" refused' no-automaton.err || fail "no-automaton: the errors are not said"
cp toggle.gt broken.gt
printf '.model broken\n.inputs a\n.outputs\n.names a\n2 1\n.end\n' >broken.blif
startup_failure bad-automaton broken 1 "broken.gt.log broken_tq5.log" ""
grep -q "second parsing reussi" bad-automaton.err && fail "bad-automaton: a second parsing was reported"

exit $((failures > 0))
