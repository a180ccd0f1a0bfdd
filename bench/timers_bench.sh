#!/usr/bin/env bash
# Timers in tq5-run. gen-chart's 10,000-step chart (seed 1) with 100, 1,000
# and 10,000 distinct timers (the same chart, only the timers differ), and
# 10,000 lines of stimuli (bench/stimuli.awk) each moving the clock on by
# 50 ms to 3 s, around the chart's delays (100 ms to 5 s), so that timers
# change between lines and inside them. Each run writes its trace to a file;
# its reactions are the trace lines, timer reactions included. Runs
# alternate between the three charts, RUNS times each (the machine's speed
# swings from run to run); each time is the median. The load is the same
# run with --max-reactions 0; "per reaction" is (run - load) / reactions.
# With --instructions, a last column counts the instructions of tq5-run's
# reactions under callgrind (the trace line included, the load left out),
# over the reactions: a figure the machine's load does not move (a few
# minutes per chart).
#   bench/timers_bench.sh BUILD [RUNS] [--instructions]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-5}
instructions=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
counts="100 1000 10000"
awk -v n=10000 -f "$here/stimuli.awk" | awk 'BEGIN { srand(5) } { printf "+%dms %s\n", 50 + int(rand() * 2950), $0 }' >s.txt
for timers in $counts; do
    "$build/tools/gen-chart/gen-chart" --timers $timers 10000 g$timers 1
    "$build/app/tq5-run" g$timers --quiet --stimuli s.txt >trace$timers.txt
done
for k in $(seq "$runs"); do
    for timers in $counts; do
        seconds "$build/app/tq5-run" g$timers --quiet --stimuli s.txt >>run$timers.t
        seconds "$build/app/tq5-run" g$timers --quiet --max-reactions 0 --stimuli s.txt >>load$timers.t
    done
done
# instructions_per_reaction TIMERS REACTIONS
instructions_per_reaction() {
    [ "$instructions" = --instructions ] || return 0
    valgrind --tool=callgrind --toggle-collect='*runner::react*' --callgrind-out-file=cg$1 \
        "$build/app/tq5-run" g$1 --quiet --stimuli s.txt >/dev/null 2>&1
    callgrind_annotate cg$1 | awk -v r=$2 '/PROGRAM TOTALS/ { gsub(",", "", $1); printf " %.0f |", $1 / r }'
}
header='| timers | reactions | timer reactions | steps reached | load | run | reactions/s | reactions/s, load subtracted | per reaction |'
rule='|---|---|---|---|---|---|---|---|---|'
[ "$instructions" = --instructions ] && { header="$header instructions per reaction |"; rule="$rule---|"; }
printf '%s\n%s\n' "$header" "$rule"
for timers in $counts; do
    reactions=$(wc -l <trace$timers.txt)
    reached=$(awk -F '\t' '{ n = split($3, s, " "); for (k = 1; k <= n; k++) seen[s[k]] = 1 } END { print length(seen) }' trace$timers.txt)
    awk -v t=$timers -v r=$reactions -v own=$(wc -l <s.txt) -v reached=$reached -v l="$(median load$timers.t)" \
        -v w="$(median run$timers.t)" 'BEGIN {
        printf "| %d | %d | %d | %d | %.2f s | %.2f s | %.0f | %.0f | %.1f µs |",
            t, r, r - own - 1, reached, l, w, r / w, r / (w - l), 1e6 * (w - l) / r }'
    instructions_per_reaction $timers $reactions
    echo
done
