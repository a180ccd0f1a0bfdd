#!/usr/bin/env bash
# Reading a large automaton, whole commands side by side, run in turn (this
# machine's speed swings from run to run): tq5-run of each build given, with
# its logs on (the trace to <base>_tq5.log, standard error to a file), against
# Berkeley ABC's read_blif and, when installed, Yosys's. Prints one table row
# per command: the fastest and the median of RUNS runs, and the user and
# system time of the fastest.
#   bench/read_bench.sh [--steps N] [--runs R] BUILD...
set -eu
steps=10000
runs=5
while [ $# -gt 0 ]; do
    case $1 in
    --steps) steps=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--steps N] [--runs R] BUILD..." >&2; exit 2; }
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"${builds[0]}/tools/gen-chart/gen-chart" "$steps" g >/dev/null
commands=()
names=()
for k in "${!builds[@]}"; do
    commands+=("${builds[$k]}/app/tq5-run --blif g.blif --max-reactions 0")
    names+=("tq5-run ($(basename "$(dirname "${builds[$k]}")")/$(basename "${builds[$k]}"))")
done
commands+=("berkeley-abc -c \"read_blif g.blif\"")
names+=("ABC read_blif")
if command -v yosys >/dev/null; then
    commands+=("yosys -q -p \"read_blif g.blif\"")
    names+=("Yosys read_blif")
fi
for r in $(seq "$runs"); do
    for k in "${!commands[@]}"; do
        s=$(date +%s.%N)
        /usr/bin/time -f '%U %S' -o t.txt bash -c "${commands[$k]} </dev/null >out.txt 2>err.txt"
        e=$(date +%s.%N)
        echo "$(echo "$e - $s" | bc -l) $(cat t.txt)" >>"times.$k"
    done
done
echo "$steps latches ($(wc -c <g.blif) bytes), $runs runs each, in turn:"
echo
echo '| command | fastest | median | user, system (fastest) |'
echo '|---|---|---|---|'
for k in "${!commands[@]}"; do
    sort -g "times.$k" | awk -v name="${names[$k]}" '{ t[NR] = $1; u[NR] = $2; s[NR] = $3 } END {
        m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "| %s | %.3f s | %.3f s | %.2f s, %.2f s |\n", name, t[1], m, u[1], s[1] }'
done
