#!/usr/bin/env bash
# Growth of tq5-compile on two charts that used to blow up:
#   pairs N: inputs declared a0..aN-1 then b0..bN-1, one receptivity
#            (a0 and b0) or ... or (aN-1 and bN-1), whose BDD in that order
#            has about 2^N nodes;
#   jumps N: a chain of N steps where every step may also skip to the last
#            one, which N transitions enter.
# For each N: the fastest of 3 compilations (wall clock, with its processor
# time), the .blif's size, and the fastest of 3 loads by tq5-run (no reaction).
# With a second build directory, one compilation of 20 pairs and of 2,000
# jumps by that build, for comparison; its 100 MB automaton of 20 pairs takes
# minutes to load, so no load is timed there.
#   bench/compile_growth.sh BUILD_DIR [OLD_BUILD_DIR]
set -eu
build=$(cd "${1:-build-bench}" && pwd)
old=${2:+$(cd "$2" && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

pairs() {
    awk -v n="$1" 'BEGIN {
        printf "Name: pairs\nInput:"
        for (i = 0; i < n; i++) printf " \"a%d\" : bool", i
        for (i = 0; i < n; i++) printf " \"b%d\" : bool", i
        printf " EndInput:\nOutput: EndOutput:\nStep:\nIS: 0 2 1\nNS: 1 2 5\nEndStep:\nTransition:\n0 2 3 FR: (0) TO: (1) : \""
        for (i = 0; i < n; i++) printf "%s(a%d and b%d)", i ? " or " : "", i, i
        printf "\",\n1 2 7 FR: (1) TO: (0) : \"a0\"\nEndTransition:\nLink: EndLinkTable:\nAssertion: EndAssertion:\n" }'
}

jumps() {
    awk -v n="$1" 'BEGIN {
        printf "Name: jumps\nInput: \"go\" : bool \"skip\" : bool EndInput:\nOutput: EndOutput:\nStep:\nIS: 0 2 1\n"
        for (s = 1; s < n; s++) printf "NS: %d 2 %d\n", s, 4 * s + 1
        printf "EndStep:\nTransition:\n"
        for (s = 0; s + 1 < n; s++)
            printf "%d 2 3 FR: (%d) TO: (%d) : \"go\",\n%d 2 3 FR: (%d) TO: (%d) : \"skip\",\n", 2 * s, s, s + 1, 2 * s + 1, s, n - 1
        printf "%d 2 3 FR: (%d) TO: (0) : \"go\"\nEndTransition:\nLink: EndLinkTable:\nAssertion: EndAssertion:\n", 2 * n, n - 1 }'
}

# "wall cpu" of one run.
seconds() { /usr/bin/time -f '%e %U %S' -o t.txt "$@" >/dev/null 2>&1; awk '{ printf "%s %.2f\n", $1, $2 + $3 }' t.txt; }
fastest() { for k in 1 2 3; do seconds "$@"; done | sort -g | head -n 1; }

# One row: chart kind, N, build directory, label, compile and load times.
print_row() {
    awk -v k="$1" -v n="$2" -v b="$3" -v gt="$(stat -c %s c.gt)" -v bl="$(stat -c %s c.blif)" -v c="$4" -v l="$5" 'BEGIN {
        split(c, cc, " "); split(l, ll, " ")
        load = l == "" ? "not timed" : sprintf("%.2f s (%.2f s)", ll[1], ll[2])
        printf "| %s | %d | %s | %.1f KB | %.1f KB | %.2f s (%.2f s) | %s |\n", k, n, b, gt / 1e3, bl / 1e3, cc[1], cc[2], load }'
}

# Chart kind, N, build directory.
row() {
    "$1" "$2" >c.gt
    local compile load
    compile=$(fastest "$3/tools/tq5-compile/tq5-compile" c --quiet)
    load=$(fastest "$3/app/tq5-run" c --quiet --max-reactions 0)
    print_row "$1" "$2" new "$compile" "$load"
}

old_row() {
    "$1" "$2" >c.gt
    print_row "$1" "$2" old "$(seconds "$3/tools/tq5-compile/tq5-compile" c --quiet)" ""
}

printf '| chart | N | build | .gt | .blif written | tq5-compile (processor) | tq5-run load (processor) |\n|---|---|---|---|---|---|---|\n'
if [ -n "$old" ]; then
    old_row pairs 20 "$old"
    old_row jumps 2000 "$old"
fi
for n in 20 1000 2000 4000 8000; do row pairs $n "$build"; done
for n in 1000 2000 4000 8000; do row jumps $n "$build"; done
