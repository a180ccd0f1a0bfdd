#!/usr/bin/env bash
# tq5-compile on generated charts of 100, 1,000 and 10,000 steps (reading the
# .gt with its trace log, compiling, writing the .blif), beside the time
# tq5-run takes to load the same pair (both readers and the equation order,
# no reaction). Each time is the fastest of 5 runs, wall clock, with the
# processor time (user + system) of that run: this VM is shared, and the
# wall clock waits for a processor when others are busy.
#   bench/compile_bench.sh BUILD_DIR
set -eu
build=$(cd "${1:-build-bench}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# "wall cpu" of one run.
seconds() { /usr/bin/time -f '%e %U %S' -o t.txt "$@" >/dev/null 2>&1; awk '{ printf "%s %.2f\n", $1, $2 + $3 }' t.txt; }
fastest() { for k in 1 2 3 4 5; do seconds "$@"; done | sort -g | head -n 1; }
printf '| steps | .gt | .blif written | tq5-compile (processor) | tq5-run load (processor) |\n|---|---|---|---|---|\n'
for steps in 100 1000 10000; do
    "$build/tools/gen-chart/gen-chart" $steps g
    compile=$(fastest "$build/tools/tq5-compile/tq5-compile" g --quiet)
    load=$(fastest "$build/app/tq5-run" g --quiet --max-reactions 0)
    awk -v s=$steps -v gt="$(stat -c %s g.gt)" -v bl="$(stat -c %s g.blif)" -v c="$compile" -v l="$load" 'BEGIN {
        split(c, cc, " "); split(l, ll, " ")
        printf "| %d | %.2f MB | %.2f MB | %.2f s (%.2f s) | %.2f s (%.2f s) |\n", s, gt / 1e6, bl / 1e6, cc[1], cc[2], ll[1], ll[2] }'
done
