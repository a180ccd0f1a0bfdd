#!/usr/bin/env bash
# The simulator on a generated chart of 1,000 steps, on a private Xvfb
# display: GO to repaint (the time each reaction reports with
# TQ5_REACTION_TIMES, from GO leaving the read queue to the steps repainted
# after XSync), median of 20; then the CPU the idle window uses over 30 s.
#   bench/window_bench.sh BUILD_DIR
set -u
build=$(cd "${1:-build-bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/harness/xvfb.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"; xvfb_stop' EXIT
xvfb_start
cd "$work"
"$build/tools/gen-chart/gen-chart" 1000 big
TQ5_REACTION_TIMES=1 "$build/app/tq5" big 2>err.txt &
pid=$!
w=$(x_wait_window '^tq5$' 60)
sleep 1
for i in $(seq 20); do
    xdotool mousemove --window "$w" 870 650 click 1
    sleep 0.4
done
grep '^reaction time:' err.txt | tail -n 20 | awk '{print $3}' | sort -n |
    awk '{v[NR] = $1} END {printf "GO to repaint, 1,000 steps: median %.2f ms over %d reactions (min %.2f, max %.2f)\n", (v[10] + v[11]) / 2, NR, v[1], v[NR]}'
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep 30
after=$(cpu)
awk -v d=$((after - before)) -v t="$ticks" 'BEGIN {printf "idle: %.2f%% of one core over 30 s\n", 100 * d / t / 30}'
xdotool mousemove --window "$w" 880 30 click 1
x_wait_exit $pid 10 >/dev/null
