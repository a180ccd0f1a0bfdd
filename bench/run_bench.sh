#!/usr/bin/env bash
# tq5-run on generated charts of 100, 1,000 and 10,000 steps: reactions per
# second with --quiet and the trace to /dev/null, without and with --vcd,
# beside Berkeley ABC's &sim for the same number of frames on the same BLIF.
# Loading (both readers and the equation order) is timed apart and left out.
#   bench/run_bench.sh BUILD_DIR
set -eu
build=$(cd "${1:-build-bench}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
printf '| steps | reactions | load | reactions/s | with --vcd | VCD overhead | ABC &sim (same frames) |\n|---|---|---|---|---|---|---|\n'
for steps in 100 1000 10000; do
    reactions=$((steps >= 10000 ? 5000 : 20000))
    "$build/tools/gen-chart/gen-chart" $steps g
    # Events and levels that keep the chart's assertions true (no i1 with i2, no i4 without i3).
    awk -v n=$reactions 'BEGIN { srand(3); for (r = 0; r < n; r++) { line = "i3"; for (k = 5; k < 16; k++) if (rand() < 0.3) line = line " i" k; else if (k % 5 != 0) line = line " !i" k; print line } }' >s.txt
    load=$(seconds "$build/app/tq5-run" g --quiet --max-reactions 0 --stimuli s.txt)
    plain=$(seconds "$build/app/tq5-run" g --quiet --stimuli s.txt)
    vcd=$(seconds "$build/app/tq5-run" g --quiet --stimuli s.txt --vcd g.vcd)
    abc=$(seconds berkeley-abc -c "read_blif g.blif; strash; &get; &sim -F $reactions -W 1")
    awk -v s=$steps -v r=$reactions -v l="$load" -v p="$plain" -v v="$vcd" -v a="$abc" 'BEGIN {
        printf "| %d | %d | %.2f s | %.0f | %.0f | %+.0f %% | %.2f s |\n", s, r, l, r / (p - l), r / (v - l), 100 * ((v - l) / (p - l) - 1), a }'
done
