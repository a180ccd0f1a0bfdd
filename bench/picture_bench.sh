#!/usr/bin/env bash
# view-chart --svg and --png on gen-chart charts of 100 and 1,000 steps at
# scales 20, 30 and 50, with no display: the whole sheet written as a
# picture. Each figure is the fastest of 3 runs, wall clock, with the
# processor time (user + system) of that run and its peak memory; reading
# the .gt included.
#   bench/picture_bench.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset DISPLAY
# "wall cpu kilobytes" of one run.
measure() { /usr/bin/time -f '%e %U %S %M' -o t.txt "$@" >/dev/null 2>&1; awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' t.txt; }
fastest() { for k in 1 2 3; do measure "$@"; done | sort -g | head -n 1; }
printf '| steps | scale | picture | format | file | time (processor) | peak memory |\n|---|---|---|---|---|---|---|\n'
for steps in 100 1000; do
    "$build/tools/gen-chart/gen-chart" $steps c$steps >/dev/null
    for scale in 20 30 50; do
        for format in svg png; do
            run=$(fastest "$build/tools/view-chart/view-chart" c$steps.gt $scale --$format out.$format)
            if [ "$format" = svg ]; then
                size=$(grep -o -m1 'width="[0-9]*" height="[0-9]*"' out.svg | tr -dc '0-9 ' | awk '{ printf "%d x %d", $1, $2 }')
            else
                size=$(head -c 24 out.png | od -An -tu1 -j16 | awk '{ printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
            fi
            bytes=$(stat -c %s out.$format)
            awk -v s=$steps -v c=$scale -v p="$size" -v f=$format -v b=$bytes -v r="$run" 'BEGIN { split(r, t, " ")
                printf "| %d | %d | %s | %s | %.1f MB | %.2f s (%.2f s) | %.0f MB |\n", s, c, p, f, b / 1e6, t[1], t[2], t[3] / 1024 }'
        done
    done
done
