#!/usr/bin/env bash
# The batch runner on the bundled examples: exact traces, errors with file
# and line, the bare-automaton mode, the VCD read back by a small reader, and
# the clock on a small timed chart compiled here.
#   tq5_run_test.sh TQ5_RUN EXAMPLES TQ5_COMPILE
set -u
run=$1
examples=$2
compile=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$examples"/*.gt "$examples"/*.blif "$here"/data/* .
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
tab=$'\t'

# expect_trace NAME STIMULI EXPECTED ARGS...
expect_trace() {
    local name=$1 stimuli=$2 expected=$3
    shift 3
    printf '%s' "$stimuli" >"$name.stim"
    "$run" "$@" --quiet --stimuli "$name.stim" >"$name.out" 2>"$name.err"
    local status=$?
    [ $status = "${want_status:-0}" ] || fail "$name: status $status ($(cat "$name.err"))"
    [ "$(cat "$name.out")" = "$expected" ] || { fail "$name: trace"; diff <(echo "$expected") "$name.out"; }
}

expect_trace toggle $'a\n\na # the second a\n' "0${tab}0${tab}
1${tab}1${tab}lamp
2${tab}1${tab}lamp
3${tab}0${tab}" toggle

expect_trace parallel $'go b\n\n!b c\nd\ninit\n' "0${tab}0${tab}
1${tab}1 2${tab}motor valve
2${tab}2 3${tab}valve
3${tab}3 4${tab}
4${tab}0${tab}
5${tab}0${tab}" parallel

# An assertion that forbids a and b together refuses the reaction, as the window does.
sed 's/Assertion: EndAssertion:/Assertion: "not (a and b)" EndAssertion:/' choice.gt >guarded.gt
cp choice.blif guarded.blif
expect_trace guarded $'a b\nb\n' "0${tab}0${tab}
1${tab}0${tab}${tab}assertion violated
2${tab}2${tab}right" guarded
# A refused initialisation shows the initial situation (the steps whose
# latches start at 1), also while later reactions are refused too.
expect_trace guarded-init $'init a b\na b\n' "0${tab}0${tab}
1${tab}0${tab}${tab}assertion violated
2${tab}0${tab}${tab}assertion violated" guarded

# An assertion refused when the chart is loaded is named with its reason in
# the summary of what does not match (after the usual line, without
# --quiet); the run goes on without the check and ends with status 3.
while IFS='|' read -r name assertion reason; do
    sed "s/Assertion: EndAssertion:/Assertion: \"not (a and b)\", \"$assertion\" EndAssertion:/" choice.gt >$name.gt
    cp choice.blif $name.blif
    want_status=3 expect_trace $name $'a b\n' "0${tab}0${tab}
1${tab}1${tab}left" $name
    [ "$(cat $name.err)" = "$name.gt and $name.blif do not match:
  - assertion 2 \"$assertion\" cannot be read ($reason): no assertion is checked
were $name.gt and $name.blif made from the same chart? compile it again with tq5-compile" ] || fail "$name: $(cat $name.err)"
    printf 'a b\n' | "$run" $name >/dev/null 2>$name.err
    grep -qxF "assertion 2 \"$assertion\": $reason" $name.err || fail "$name: no line naming the assertion"
done <<'EOF'
unparsed|a and|syntax error
output|not right|"right" is not an input
EOF

# A bare automaton: every input is a level; steps come from EXPORTED_ZX outputs.
expect_trace bare $'a\na\n!a\n' "0${tab}0${tab}
1${tab}1${tab}lamp
2${tab}0${tab}
3${tab}0${tab}" --blif toggle.blif

# "=name" names an input literally: "=init" drives an input called init,
# while "init" stays an initialisation.
sed -e 's/^\.inputs a$/.inputs init/' -e 's/ a N\([01]\)$/ init N\1/' toggle.blif >literal.blif
expect_trace literal $'=init\n!init\n=init\ninit\n' "0${tab}0${tab}
1${tab}1${tab}lamp
2${tab}1${tab}lamp
3${tab}0${tab}
4${tab}1${tab}lamp" --blif literal.blif

expect_trace limited $'a\na\na\n' "0${tab}0${tab}
1${tab}1${tab}lamp" toggle --max-reactions 1

# Without timers a delay only moves the clock: the trace keeps its format.
expect_trace untimed-delay $'a +5s\n+1s +2h # two delays\n+0s a\n' "0${tab}0${tab}
1${tab}1${tab}lamp
2${tab}1${tab}lamp
3${tab}0${tab}" toggle

# Errors name the file and the line, and end the run.
expect_error() {  # NAME STATUS MESSAGE ARGS... (stimuli on stdin from $stdin)
    local name=$1 status=$2 message=$3
    shift 3
    printf '%s' "$stdin" | "$run" "$@" --quiet >"$name.out" 2>"$name.err"
    local got=$?
    [ $got = "$status" ] || fail "$name: status $got, expected $status"
    grep -qF -- "$message" "$name.err" || { fail "$name: no '$message' in:"; cat "$name.err"; }
}
stdin=$'a\nzz\n'; expect_error unknown 2 "stdin:2: unknown input zz" toggle
stdin=$'!a\n'; expect_error event-off 2 "stdin:1: !a: a is an event, it cannot be put back to 0" toggle
stdin=$'!\n'; expect_error lone-bang 2 "stdin:1: unknown input !" toggle
stdin=''; expect_error no-chart 1 "file nothing.gt not found !" nothing
stdin=''; expect_error no-stimuli 1 "cannot read stimuli file none.stim" toggle --stimuli none.stim
stdin=''; expect_error usage 2 "usage: tq5-run" toggle --bogus
stdin=''; expect_error empty-count 2 "usage: tq5-run" toggle --max-reactions ''
mkdir -p folder.stim
stdin=''; expect_error folder-stimuli 1 "cannot read stimuli file folder.stim" toggle --stimuli folder.stim
# A dump naming the stimuli file, under any name, would empty it before it is read.
printf 'a\n' >kept.stim
ln -f kept.stim same.stim
stdin=''; expect_error dump-is-stimuli 2 "tq5-run: the dump same.stim is the stimuli file" toggle --stimuli kept.stim --vcd same.stim
"$run" toggle --quiet --vcd same.stim <kept.stim >/dev/null 2>&1
[ $? = 2 ] && [ "$(cat kept.stim)" = a ] || fail "dump-is-stdin: the stimuli were not kept"
stdin=$'a\n'; expect_error full-disk 1 "tq5-run: cannot write /dev/full" toggle --vcd /dev/full

# A malformed delay is refused like any malformed word, before its line acts:
# the trace stops at the previous line's reaction.
while IFS='|' read -r name words message; do
    stdin=$'a +2s\n'"$words"$'\n'
    expect_error "$name" 2 "stdin:2: $message" toggle
    [ "$(cut -f1 "$name.out" | tr '\n' ' ')" = "0 1 " ] || fail "$name: reacted ($(cat "$name.out"))"
done <<'EOF'
no-unit|a +5|duration "5" has no unit (ms, s, min or h)
bare-plus|a +|+ without a duration (write it without a blank: +5s)
part-ms|a +1.5ms|duration "1.5ms" is not a whole number of milliseconds
decimals|a +1.2345s|duration "1.2345s" has more than three decimals
unit|a +5sec|duration "5sec" has an unknown unit "sec" (ms, s, min or h)
too-long|a +1001h|duration "1001h" is over 1,000 hours
no-digit|a +x|duration "x" does not start with a digit
blank|a + 5s|+ without a duration (write it without a blank: +5s)
no-plus|a 5s|unknown input 5s (a delay is written +5s)
EOF
# Delays add up over words and lines; the clock stops short of 10^11 s.
stdin="$(printf '+1000h %.0s' $(seq 27777))"$'\n+1000h\n'
expect_error date-bound 2 "stdin:2: the clock would reach 100000000000 s" toggle
[ "$(wc -l <date-bound.out)" = 2 ] || fail "date-bound: $(wc -l <date-bound.out) reactions"

stdin=''; expect_error device 1 "file /dev/zero is neither a regular file nor a pipe !" --blif /dev/zero

# A file that would compute the wrong thing is refused before any reaction.
printf '.model m\n.inputs a\n.outputs y\n.names a y\n1 1\n.names a y\n0 1\n.end\n' >twice.blif
stdin=''; expect_error two-covers 1 "two covers define the same signal !" --blif twice.blif
[ -s two-covers.out ] && fail "two-covers: reacted ($(cat two-covers.out))"

# A pipe is read once, into memory; its log goes to the current directory, and the run says where.
printf 'a\n' | "$run" --blif <(cat toggle.blif) >piped.out 2>piped.err || fail "pipe: status $?"
[ "$(cat piped.out)" = "0${tab}0${tab}
1${tab}1${tab}lamp" ] || fail "pipe: trace $(cat piped.out)"
piped_log=$(sed -n 's|^the log of /dev/fd/[0-9]* is \(.*\) in the current directory$|\1|p' piped.err)
[ -n "$piped_log" ] && grep -q "definition finale" "$piped_log" || fail "pipe: no log named ($piped_log)"

# Reader errors add "<file>:<line>: <what>"; each prescribed line is printed once.
printf 'Name: x\nInput: EndInput:\nOutput: 5\n' >badline.gt
cp toggle.blif badline.blif
stdin=''; expect_error gt-where 1 "badline.gt:3: syntax error, unexpected NUMBER, expecting ENDOUTPUT or STRING" badline
printf '.model m\n.inputs a\n\n   \n.end\n' >badnl.blif
for quiet in "" --quiet; do
    "$run" --blif badnl.blif $quiet </dev/null >/dev/null 2>badnl.err
    [ "$(grep -c '^syntax error, unexpected TOKEN_NL' badnl.err)" = 1 ] || fail "blif error $quiet: not once: $(cat badnl.err)"
    grep -qxF "badnl.blif:4: syntax error, unexpected TOKEN_NL, expecting TOKEN_latch or TOKEN_names or TOKEN_end" badnl.err ||
        fail "blif error $quiet: no location line"
done

# The engine's diagnostics go to standard error unless --quiet.
printf 'a\n' | "$run" toggle >loud.out 2>loud.err
grep -q "APPEL methode evaluation_etat_suivant" loud.err || fail "diagnostics: none without --quiet"
grep -q "APPEL" toggle.err && fail "diagnostics: shown with --quiet"

# The VCD, read back: one time per reaction, every input, output and step.
printf 'go b\n\n!b c\n' | "$run" parallel --quiet --vcd p.vcd >p.out || fail "vcd: run failed"
python3 "$here/vcd_values.py" p.vcd >p.values || fail "vcd: the reader refuses the file"
expected_values="#0 go=0 b=0 c=0 d=0 motor=0 valve=0 step_0=1 step_1=0 step_2=0 step_3=0 step_4=0
#1 go=1 b=1 c=0 d=0 motor=1 valve=1 step_0=0 step_1=1 step_2=1 step_3=0 step_4=0
#2 go=0 b=1 c=0 d=0 motor=0 valve=1 step_0=0 step_1=0 step_2=1 step_3=1 step_4=0
#3 go=0 b=0 c=1 d=0 motor=0 valve=0 step_0=0 step_1=0 step_2=0 step_3=1 step_4=1
#4 go=0 b=0 c=1 d=0 motor=0 valve=0 step_0=0 step_1=0 step_2=0 step_3=1 step_4=1"
[ "$(cat p.values)" = "$expected_values" ] || { fail "vcd: values"; diff <(echo "$expected_values") p.values; }

# A run cut short leaves a dump valid to its last reaction.
printf 'a\nzz\n' | "$run" toggle --quiet --vcd cut.vcd >/dev/null 2>&1
python3 "$here/vcd_values.py" cut.vcd >cut.values || fail "cut vcd: unreadable"
[ "$(tail -n 1 cut.values)" = "#1 a=1 lamp=1 step_0=0 step_1=1" ] || fail "cut vcd: $(tail -n 1 cut.values)"

# A chart and an automaton that do not belong together: one summary on
# standard error, then the run goes on with what matches. An automaton input
# the chart lacks is held at 0, so an equation reading it can be evaluated.
sed -e 's/Input: "a" : event EndInput:/Input: "a" : event "ghost" : bool EndInput:/' \
    -e 's/^NS: 1 3 6/NS: 5 3 6/' toggle.gt >odd.gt
cp toggle.blif odd.blif
want_status=3 expect_trace odd $'a\n' "0${tab}0${tab}
1${tab}${tab}lamp" odd
expected_summary="odd.gt and odd.blif do not match:
  - step 5 of odd.gt has no output EXPORTED_ZX5 in odd.blif: it is never shown active
  - output EXPORTED_ZX1 of odd.blif names no step of odd.gt
  - latch X1 of odd.blif stands for no step of odd.gt
  - input ghost of odd.gt is not an input of odd.blif: its ticks change nothing
were odd.gt and odd.blif made from the same chart? compile it again with tq5-compile"
[ "$(grep -A5 '^odd.gt and odd.blif do not match:$' odd.err)" = "$expected_summary" ] ||
    { fail "odd: summary"; cat odd.err; }
want_status=3 expect_trace held $'a\na\n' "0${tab}0${tab}
1${tab}1${tab}lamp
2${tab}0${tab}" held
printf 'a\n' | "$run" held >/dev/null 2>held-loud.err
grep -q "^  input q doesn't exist in gt file: held at 0$" held-loud.err || fail "held: no warning naming q"
grep -q "WARNING" held.err && fail "held: --quiet kept a warning line"
grep -q "^  - input q of held.blif is not an input of held.gt: it is held at 0$" held.err || fail "held: no summary line for q"
grep -q "do not match" toggle.err && fail "toggle: a summary for a matching pair"

# --stable: each line reacts until the steps stop changing; the last column
# counts the reactions, or says that the situation never settled.
expect_trace parallel-stable $'go b\n\n!b c\nd\n' "0${tab}0${tab}${tab}1
1${tab}2 3${tab}valve${tab}3
2${tab}2 3${tab}valve${tab}1
3${tab}3 4${tab}${tab}2
4${tab}0${tab}${tab}2" parallel --stable
expect_trace blink-stable $'run\n!run\n' "0${tab}0${tab}${tab}1
1${tab}0${tab}${tab}no stable situation
2${tab}0${tab}${tab}1" blink --stable
expect_trace guarded-stable $'a b\nb\n' "0${tab}0${tab}${tab}1
1${tab}0${tab}${tab}assertion violated
2${tab}2${tab}right${tab}2" guarded --stable

# A timed chart: 1s/X0 lights ready, step 1 leaves by itself after 2 s, step
# 2 beeps while go is given. The trace gains the date in seconds.
cat >timed.gt <<'EOF'
Name: timed
Input: "go" : event "stop" : event EndInput:
Output: "ready" : bool "beep" : bool EndOutput:
Step:
IS: 0 1 1 Action: 0 "N" : "1s/X0" EndAction:
NS: 1 1 3
NS: 2 1 5 Action: 1 "N" : "go" EndAction:
EndStep:
Transition:
0 1 2 FR: (0) TO: (1) : "go",
1 1 4 FR: (1) TO: (2) : "2s/X1",
2 1 6 FR: (2) TO: (0) : "stop"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
EOF
"$compile" timed >timed.compile 2>&1 || fail "timed: does not compile ($(tail -n 3 timed.compile))"
timed_stimuli=$'go      # 1: 0 -> 1 at 0: step 0 was active 0 ms, 1s/X0 never holds
go +3s  # 2: 2s/X1 at 2.000, a reaction of its own that does not see go; 3: go at 3.000, beep
stop    # 4: 2 -> 0, still at 3.000
+1s     # 5: 1s/X0 changes at 4.000, the end of the line: its own reaction lights ready
+500ms init  # 6: the initialisation restarts the runs: ready is off again
+2s     # 7: 1s/X0 after the initialisation, at 5.500; 8: the line at 6.500
'
timed_trace="0${tab}0.000${tab}0${tab}
1${tab}0.000${tab}1${tab}
2${tab}2.000${tab}2${tab}
3${tab}3.000${tab}2${tab}beep
4${tab}3.000${tab}0${tab}
5${tab}4.000${tab}0${tab}ready
6${tab}4.500${tab}0${tab}
7${tab}5.500${tab}0${tab}ready
8${tab}6.500${tab}0${tab}ready"
expect_trace timed "$timed_stimuli" "$timed_trace" timed --vcd timed.vcd
# Timer reactions count toward --max-reactions, and stop a line before its own reaction.
expect_trace timed-limited "$timed_stimuli" "$(head -n 3 <<<"$timed_trace")" timed --max-reactions 2
# Errors name the stimuli line, not the reaction.
stdin="$timed_stimuli"$'zz\n'; expect_error timed-error 2 "stdin:7: unknown input zz" timed
# The dump counts milliseconds; reactions at one date are one time with the
# last one's values (reaction 1 at 0, reaction 4 at 3000).
grep -qxF '$timescale 1 ms $end' timed.vcd || fail "timed vcd: timescale $(grep timescale timed.vcd)"
python3 "$here/vcd_values.py" timed.vcd >timed.values || fail "timed vcd: the reader refuses the file"
expected_values="#0 go=1 stop=0 beep=0 ready=0 step_0=0 step_1=1 step_2=0
#2000 go=0 stop=0 beep=0 ready=0 step_0=0 step_1=0 step_2=1
#3000 go=0 stop=1 beep=0 ready=0 step_0=1 step_1=0 step_2=0
#4000 go=0 stop=0 beep=0 ready=1 step_0=1 step_1=0 step_2=0
#4500 go=0 stop=0 beep=0 ready=0 step_0=1 step_1=0 step_2=0
#5500 go=0 stop=0 beep=0 ready=1 step_0=1 step_1=0 step_2=0
#6500 go=0 stop=0 beep=0 ready=1 step_0=1 step_1=0 step_2=0
#6501 go=0 stop=0 beep=0 ready=1 step_0=1 step_1=0 step_2=0"
[ "$(cat timed.values)" = "$expected_values" ] || { fail "timed vcd: values"; diff <(echo "$expected_values") timed.values; }
grep -qxF '$timescale 1 s $end' p.vcd || fail "untimed vcd: timescale $(grep timescale p.vcd)"

exit $((failures > 0))
