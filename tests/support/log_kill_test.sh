#!/usr/bin/env bash
# The logs and the VCD dump of a real tq5-run hold, at every moment, a prefix
# of the same run's files after a normal end, cut at a line end and without a
# NUL byte. While it waits for stimuli, they hold every line written so far,
# and still do after SIGTERM, SIGINT, SIGHUP or SIGKILL. Stopped while it
# reads a chart of 10,000 steps, each log is cut at a line end, and the stop
# signals still end it as they would without logs.
#   log_kill_test.sh TQ5_RUN GEN_CHART EXAMPLES
set -u
run=$1
work=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$3"/toggle.gt "$3"/toggle.blif .
"$2" 10000 big >/dev/null || exit 1
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
signals="TERM INT HUP KILL"
# A shell starts background commands with SIGINT ignored: give it back its
# usual effect (a command, not a function, so that $! is tq5-run itself).
start="env --default-signal=INT"

# check_prefix LOG REFERENCE WHAT: prints "whole" or "part" when LOG is a prefix of REFERENCE.
check_prefix() {
    local size
    size=$(stat -c %s "$1")
    if [ "$(tr -d '\000' <"$1" | wc -c)" != "$size" ]; then
        fail "$3: $1 holds NUL bytes"
    elif ! cmp -s -n "$size" "$1" "$2" || [ "$size" -gt "$(stat -c %s "$2")" ]; then
        fail "$3: $1 ($size bytes) is not a prefix of the normal run's log"
    elif [ "$size" = "$(stat -c %s "$2")" ]; then
        echo whole
    else
        echo part
    fi
}

for base in toggle big; do
    "$run" $base --vcd $base.vcd </dev/null >/dev/null 2>&1 || fail "$base: the normal run failed"
    cp $base.gt.log $base.gt.log.ref
    cp ${base}_tq5.log ${base}_tq5.log.ref
done
# While it waits after reaction 0, the dump holds all but the closing time unit.
sed '$d' toggle.vcd >toggle.vcd.ref

# Waiting for stimuli on a pipe nobody writes: the logs and the dump are whole while it waits and after the signal.
mkfifo stimuli
for sig in $signals; do
    exec 3<>stimuli
    rm -f out.txt toggle.vcd
    $start "$run" toggle --vcd toggle.vcd <stimuli >out.txt 2>/dev/null &
    pid=$!
    for _ in $(seq 100); do [ -s out.txt ] && break; sleep 0.1; done
    [ -s out.txt ] || fail "$sig: no initial reaction within 10 s"
    for log in toggle.gt.log toggle_tq5.log toggle.vcd; do
        [ "$(check_prefix $log $log.ref "waiting")" = whole ] || fail "waiting: $log is not whole"
    done
    kill -$sig $pid
    wait $pid 2>/dev/null
    status=$?
    [ $status = $((128 + $(kill -l $sig))) ] || fail "SIG$sig while waiting: exit status $status"
    exec 3>&-
    for log in toggle.gt.log toggle_tq5.log toggle.vcd; do
        [ "$(check_prefix $log $log.ref "SIG$sig")" = whole ] || fail "SIG$sig: $log is not whole"
    done
done

# Stopped while reading a chart of 10,000 steps: each log is a prefix, cut at a line end.
cut=0
for delay in 0.1 0.3 0.6 1.0 1.5; do
    for sig in $signals; do
        $start "$run" big </dev/null >/dev/null 2>&1 &
        pid=$!
        sleep $delay
        kill -$sig $pid 2>/dev/null
        wait $pid 2>/dev/null
        status=$?
        [ $status = 0 ] || [ $status = $((128 + $(kill -l $sig))) ] ||
            fail "SIG$sig after $delay s: exit status $status"
        for log in big.gt.log big_tq5.log; do
            [ -e $log ] || continue
            state=$(check_prefix $log $log.ref "SIG$sig after $delay s")
            [ "$state" = part ] && cut=$((cut + 1))
            # The kernel may end a write cut short by SIGKILL at a page boundary.
            if [ -s $log ] && [ "$(tail -c 1 $log | od -An -c | tr -d ' ')" != '\n' ] &&
                { [ $sig != KILL ] || [ $(($(stat -c %s $log) % 4096)) != 0 ]; }; then
                fail "SIG$sig after $delay s: $log ends inside a line"
            fi
        done
    done
done
echo "$cut logs were cut while being written"
[ $cut -gt 0 ] || fail "no signal landed while a log was being written"
[ $failures = 0 ] && echo PASS
exit $((failures > 0))
