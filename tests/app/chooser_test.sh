#!/usr/bin/env bash
# The file chooser and the boxes of the real binary, driven with xdotool on
# the private display that with-xvfb started. Screenshots stay in
# ${TQ5_SHOTS:-the scratch folder} for a person to look at.
set -u
tq5=$1
. "$(dirname "$0")/../harness/xvfb.sh"
x_scratch
touch x.gt.bak 'x.gt..gt' notes.txt
failures=0

fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# run_chooser NAME KEYS...: starts tq5 without argument, answers the chooser
# with the keys, then closes the box that follows with Return.
run_chooser() {
    local name=$1
    shift
    "$tq5" >"$name.out" 2>"$name.err" &
    local pid=$! w b
    w=$(x_wait_window '^grafcet selection$') || true
    [ -n "$w" ] || { fail "$name: no chooser"; kill $pid; return; }
    x_shot "$shots/$name-chooser.png"
    "$@" "$w"
    b=$(x_wait_window '^$' 10) || true
    if [ -n "$b" ]; then
        sleep 0.5
        x_shot "$shots/$name-box.png"
        x_key "$b" Return
    fi
    STATUS=$(x_wait_exit $pid 10)
    BOX=$b
}

cancel() { x_key "$1" Escape; }
pick() { x_key "$1" End; x_type "$1" "$PICK"; x_key "$1" Return; }

run_chooser cancelled cancel
[ -n "$BOX" ] || fail "cancelled: no message box"
[ "$STATUS" = 1 ] || fail "cancelled: status $STATUS"
[ ! -s cancelled.out ] || fail "cancelled: wrote to stdout"

PICK=notes.txt run_chooser no_gt pick
[ -n "$BOX" ] || fail "no_gt: no message box"
[ "$STATUS" = 1 ] || fail "no_gt: status $STATUS"

# x.gt.bak passes the ".gt" test; its base x.gt. names the chart x.gt..gt, which exists.
PICK=x.gt.bak run_chooser bak pick
[ "$STATUS" = 1 ] || fail "bak: status $STATUS"
grep -qF "$work/x.gt..gt" bak.err || fail "bak: base was not x.gt. ($(cat bak.err))"

# A base name with shell characters is only ever a file name.
"$tq5" 'a b;$(touch pwned)' >odd.out 2>odd.err &
pid=$!
b=$(x_wait_window '^$' 10) || true
[ -n "$b" ] || fail "odd base: no box for the missing chart"
sleep 0.5  # mapped is not yet drawn: a key sent now can be lost
x_shot "$shots/odd-box.png"
[ -n "$b" ] && x_key "$b" Return
status=$(x_wait_exit $pid 10)
[ "$status" = 1 ] || fail "odd base: status $status"
[ ! -e pwned ] || fail "odd base: the name reached a shell"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"; exit 1
fi
echo "chooser: all checks passed"
