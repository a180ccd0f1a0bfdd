#!/usr/bin/env bash
# tq5-layout on chains of 1,000 to 8,000 steps where every step also jumps to
# the last one (bench/jump_chain.sh), so that one step receives a link from
# every other: the time should double with the steps. Each figure is the
# fastest of 3 runs, wall clock, with the processor time (user + system) of
# that run and its peak memory; reading and writing the .gt included.
#   bench/layout_growth.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build-bench}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# "wall cpu kilobytes" of one run.
measure() { /usr/bin/time -f '%e %U %S %M' -o t.txt "$@" >/dev/null 2>&1; awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' t.txt; }
fastest() { for k in 1 2 3; do measure "$@"; done | sort -g | head -n 1; }
printf '| steps | links into the last step | time (processor) | peak memory |\n|---|---|---|---|\n'
for steps in 1000 2000 4000 8000; do
    "$here/jump_chain.sh" $steps >j.gt
    run=$(fastest "$build/tools/tq5-layout/tq5-layout" --quiet -o out.gt j.gt)
    awk -v s=$steps -v r="$run" 'BEGIN { split(r, f, " ")
        printf "| %d | %d | %.2f s (%.2f s) | %.0f MB |\n", s, s - 1, f[1], f[2], f[3] / 1024 }'
done
