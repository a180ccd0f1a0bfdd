#!/usr/bin/env bash
# What a new user meets before the first trace: an automaton compiled from an
# older chart is compiled again, a missing one made, a hand-written one never
# overwritten; "x.gt" names the chart x; a pair that does not match says so
# once and ends with status 3; a stimuli line holding only a comment is no
# reaction.
#   first_hour_test.sh TQ5_RUN TQ5_COMPILE
set -u
run=$1
compile=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
tab=$'\t'

# chart RECEPTIVITY ASSERTION: a two-step chart whose first transition waits for RECEPTIVITY.
chart() {
    cat >x.gt <<GT
Name: x
Input: "button" : event "t_end" : event EndInput:
Output: "lamp" : bool EndOutput:
Step: IS: 0 3 2 NS: 1 3 6 Action: 0 "N" : "1" EndAction: EndStep:
Transition: 0 3 4 FR: (0) TO: (1) : "$1", 1 3 8 FR: (1) TO: (0) : "t_end" EndTransition:
Link: EndLinkTable:
Assertion: $2 EndAssertion:
GT
}

# go NAME ARGS...: tq5-run with ARGS on the stimuli "button", status in $status.
go() {
    local name=$1
    shift
    printf 'button\n' | "$run" "$@" >"$name.out" 2>"$name.err"
    status=$?
}

said() { grep -qF -- "$2" "$1.err" || fail "$1: did not say: $2 ($(cat "$1.err"))"; }
silent() { ! grep -qF -- "$2" "$1.err" || fail "$1: said: $2"; }
trace() { [ "$(cat "$1.out")" = "$2" ] || fail "$1: trace $(cat "$1.out" | tr '\n\t' '| ')"; }

chart button ""
"$compile" --quiet x || fail "first compile"
head -1 x.blif | grep -q '^# tq5-compile chart digest [0-9a-f]\{16\}$' || fail "no digest line: $(head -1 x.blif)"
cp x.blif first.blif

go current x
silent current "compiled"
cmp -s x.blif first.blif || fail "current: the automaton was rewritten"
trace current "0${tab}0${tab}
1${tab}1${tab}lamp"

chart t_end ""
go changed x
[ $status = 0 ] || fail "changed: status $status"
said changed "compiled x.gt into x.blif: the chart changed since it was compiled"
trace changed "0${tab}0${tab}
1${tab}0${tab}"
"$compile" --quiet -o fresh.blif x && cmp -s x.blif fresh.blif || fail "changed: not the automaton tq5-compile writes"

rm x.blif
go missing x.gt
said missing "compiled x.gt into x.blif: there was no x.blif"
[ -e x.blif ] && [ ! -e x.gt.gt.log ] || fail "x.gt: not the chart x"

# Written by hand, or by another compiler: never overwritten; older by 2 s, named.
sed 1d fresh.blif >x.blif
cp x.blif hand.blif
touch -d '-1 min' x.blif
go hand x
silent hand "compiled"
said hand "x.blif is older than x.gt and was not written by tq5-compile: it is used as it is"
cmp -s x.blif hand.blif || fail "hand: the automaton was rewritten"
touch x.gt x.blif
go same_moment x
[ ! -s same_moment.err ] || grep -q "older" same_moment.err && fail "same moment: $(cat same_moment.err)"

rm x.blif
chart buton ""
go broken x
[ $status = 1 ] || fail "broken: status $status"
said broken "cannot compile x.gt into x.blif:"
said broken "x.gt: transition 0: receptivity \"buton\" refused"
[ ! -s broken.out ] && [ ! -e x.blif ] || fail "broken: ran or wrote an automaton"

# A chart input the automaton lacks, and an assertion it cannot read.
chart button ""
"$compile" --quiet -o full.blif x
sed -e 1d -e 's/t_end/button/g' -e 's/^.inputs button button$/.inputs button/' full.blif >x.blif
chart button '"not (button and lamp)"'
touch -r x.gt x.blif
go mismatched x
[ $status = 3 ] || fail "mismatched: status $status"
said mismatched "WARNING:"
said mismatched "x.gt and x.blif do not match:"
said mismatched "assertion 1 \"not (button and lamp)\" cannot be read"
[ "$(grep -c '^Error in parsing assertion' mismatched.err)" = 1 ] || fail "mismatched: the refusal is not said once"
go quiet x --quiet
[ $status = 3 ] || fail "quiet: status $status"
silent quiet "WARNING:"
said quiet "x.gt and x.blif do not match:"
[ -s quiet.out ] || fail "quiet: no trace"

# A chart given as a named pipe is read once: the digest is that of the
# bytes the reader took, and nothing waits for a second writer.
chart button ""
"$compile" --quiet -o piped.blif x
mkfifo p.gt
cat x.gt >p.gt &
timeout 10 "$run" p --quiet </dev/null >pipe.out 2>pipe.err
status=$?
[ $status = 0 ] || fail "pipe: status $status ($(cat pipe.err))"
[ "$(head -1 p.blif)" = "$(head -1 piped.blif)" ] || fail "pipe: digest $(head -1 p.blif)"

# A note between reactions is no reaction; an empty line is one.
chart button ""
rm x.blif
printf '# a header\n  # and a note\nbutton # one\n\n' | "$run" --quiet x >notes.out 2>notes.err
[ "$(cat notes.out)" = "0${tab}0${tab}
1${tab}1${tab}lamp
2${tab}1${tab}lamp" ] || fail "notes: $(tr '\n\t' '| ' <notes.out)"

[ $failures = 0 ]
