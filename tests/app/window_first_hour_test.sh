#!/usr/bin/env bash
# The window never shows an automaton compiled from an older chart: it
# compiles the chart first and says so; a chart that does not compile gives
# one alert with its errors and no window; an unreadable assertion joins the
# one alert about what does not match. Screenshots stay in
# ${TQ5_SHOTS:-the scratch folder}.
#   window_first_hour_test.sh TQ5 TQ5_COMPILE EXAMPLES
set -u
tq5=$1
compile=$2
examples=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/xvfb.sh"
x_scratch
. "$here/../harness/tq5_window.sh"
cp "$examples"/toggle.gt x.gt

# Step 1 of toggle is left on a; the chart now waits for a on both transitions
# but its automaton was compiled before a second event b took the first one.
sed -e 's/Input: "a" : event EndInput:/Input: "a" : event "b" : event EndInput:/' x.gt >y.gt
"$compile" --quiet y && mv y.blif x.blif
sed -i 's/Input: "a" : event EndInput:/Input: "a" : event "b" : event EndInput:/' x.gt
sed -i 's/TO: (1) : "a"/TO: (1) : "b"/' x.gt
if start stale x.gt; then
    click "$(event_line 2)"
    click "$GO"
    wait_pixel stale-go "$(step_at 3 6)" $red "step 1 after b, as the chart now says"
    quit stale
fi
grep -qx "compiled x.gt into x.blif: the chart changed since it was compiled" stale.err ||
    fail "stale: no line saying why ($(cat stale.err | head -3))"

sed -i 's/TO: (1) : "b"/TO: (1) : "bb"/' x.gt
"$tq5" x >broken.out 2>broken.err &
pid=$!
b=$(x_wait_window '^$' 10) || true
[ -n "$b" ] || fail "broken: no alert"
if [ -n "$b" ]; then
    sleep 0.5
    x_shot "$shots/broken-alert.png"
    xdotool search --onlyvisible --name '^tq5$' >/dev/null 2>&1 && fail "broken: a main window beside the alert"
    close_box "$b"
fi
status=$(x_wait_exit "$pid" 10)
[ "$status" = 1 ] || fail "broken: status $status"
grep -q 'x.gt: transition 0: receptivity "bb" refused' broken.err || fail "broken: errors not on standard error"

# An assertion the automaton cannot read is one item of the one alert that
# sums up what does not match: no box of its own before it.
sed 's/Assertion: EndAssertion:/Assertion: "not (a and lamp)" EndAssertion:/' "$examples"/toggle.gt >a.gt
cp "$examples"/toggle.blif a.blif
touch -r a.gt a.blif
if start_after_box assertion a; then
    quit assertion
fi
grep -q '^  - assertion 1 "not (a and lamp)" cannot be read' assertion.err || fail "assertion: not in the summary"

[ "$failures" = 0 ]
