#!/usr/bin/env bash
# tq5-run on generated charts of 100, 1,000 and 10,000 steps: reactions per
# second with --quiet and the trace to /dev/null, without and with --vcd,
# beside Berkeley ABC's &sim for the same number of frames on the same BLIF.
# Loading (both readers and the equation order) is timed apart and left out.
# Each time is the fastest of 5 runs.
#   bench/run_bench.sh BUILD_DIR
set -eu
build=$(cd "${1:-build-bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
# This VM's speed swings by half from run to run; the fastest of five is the steadiest figure.
fastest() { for k in 1 2 3 4 5; do seconds "$@"; done | sort -g | head -n 1; }
busy=""
printf '| steps | reactions | load | reactions/s | with --vcd | VCD overhead | ABC &sim (same frames) |\n|---|---|---|---|---|---|---|\n'
for steps in 100 1000 10000; do
    reactions=$((steps >= 10000 ? 20000 : 200000))
    "$build/tools/gen-chart/gen-chart" $steps g
    awk -v n=$reactions -f "$here/stimuli.awk" >s.txt
    load=$(fastest "$build/app/tq5-run" g --quiet --max-reactions 0 --stimuli s.txt)
    plain=$(fastest "$build/app/tq5-run" g --quiet --stimuli s.txt)
    vcd=$(fastest "$build/app/tq5-run" g --quiet --stimuli s.txt --vcd g.vcd)
    abc=$(fastest berkeley-abc -c "read_blif g.blif; strash; &get; &sim -F $reactions -W 1")
    awk -v s=$steps -v r=$reactions -v l="$load" -v p="$plain" -v v="$vcd" -v a="$abc" 'BEGIN {
        printf "| %d | %d | %.2f s | %.0f | %.0f | %+.0f %% | %.2f s |\n", s, r, l, r / (p - l), r / (v - l), 100 * ((v - l) / (p - l) - 1), a }'
    # How busy the chart was: steps active per reaction.
    busy+=$("$build/app/tq5-run" g --quiet --stimuli s.txt | awk -F '\t' -v s=$steps '{ n = split($2, a, " "); total += n; if (n > most) most = n }
        END { printf "\n%d steps: %.1f steps active per reaction on average, %d at most", s, total / NR, most }')
done
echo "$busy"
