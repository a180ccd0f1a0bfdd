#!/usr/bin/env bash
# Two builds of tq5-run side by side, run one right after the other (this
# machine's speed swings from run to run): the load of generated charts of
# 100, 1,000 and 10,000 steps with the logs on, the write system calls of
# that load (write, pwrite64, writev, pwritev), and reactions per second
# (with --quiet, the trace to /dev/null, the load subtracted). Each time is
# the fastest of 5.
#   bench/load_run_bench.sh BEFORE_BUILD AFTER_BUILD
set -eu
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
# fastest_pair CMD...: runs the command under each build in turn, 5 times, and prints both minima.
fastest_pair() {
    local b a
    for k in 1 2 3 4 5; do
        seconds "$before/app/tq5-run" "$@" >>b.t
        seconds "$after/app/tq5-run" "$@" >>a.t
    done
    b=$(sort -g b.t | head -n 1); a=$(sort -g a.t | head -n 1); rm -f a.t b.t
    echo "$b $a"
}
writes() {
    strace -f -c -e trace=write,pwrite64,writev,pwritev -o st.txt "$1/app/tq5-run" g --quiet --max-reactions 0 </dev/null >/dev/null 2>&1
    awk '$NF ~ /^(write|pwrite64|writev|pwritev)$/ { n += $4 } END { print n + 0 }' st.txt
}
printf '| steps | reactions | load before | load after | writes before | writes after | reactions/s before | reactions/s after |\n|---|---|---|---|---|---|---|---|\n'
for steps in 100 1000 10000; do
    reactions=$((steps >= 10000 ? 20000 : 200000))
    "$after/tools/gen-chart/gen-chart" $steps g
    awk -v n=$reactions -f "$here/stimuli.awk" >s.txt
    read -r lb la <<<"$(fastest_pair g --quiet --max-reactions 0 --stimuli s.txt)"
    read -r rb ra <<<"$(fastest_pair g --quiet --stimuli s.txt)"
    wb=$(writes "$before"); wa=$(writes "$after")
    awk -v s=$steps -v r=$reactions -v lb="$lb" -v la="$la" -v wb="$wb" -v wa="$wa" -v rb="$rb" -v ra="$ra" 'BEGIN {
        printf "| %d | %d | %.2f s | %.2f s | %d | %d | %.0f | %.0f |\n", s, r, lb, la, wb, wa, r / (rb - lb), r / (ra - la) }'
done
