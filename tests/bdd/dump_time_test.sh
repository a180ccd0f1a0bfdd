#!/usr/bin/env bash
# An OR of 15 products of two inputs of their own loads at once with the
# dumps on (it took 104 s while the printer listed every path cube), and its
# equation prints the 15 products with the mark of the sum by cofactoring.
#   dump_time_test.sh TQ5_RUN FIXTURE
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$2" "$work/or15.blif"
cd "$work" || exit 1
start=$(date +%s%N)
timeout 20 "$1" --blif or15.blif --max-reactions 0 >out.txt 2>err.txt
status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ $status = 0 ] || { echo "FAIL: status $status after $elapsed_ms ms"; cat err.txt | tail -5; exit 1; }
echo "loaded in $elapsed_ms ms"
products="x0 * x1 + x10 * x11 + x12 * x13 + x14 * x15 + x16 * x17 + x18 * x19 + x2 * x3 + x20 * x21"
products+=" + x22 * x23 + x24 * x25 + x26 * x27 + x28 * x29 + x4 * x5 + x6 * x7 + x8 * x9"
expected="y = $products  {sum by cofactoring: more than 1000 path cubes}  weight: 1"
count=$(grep -cF "$expected" err.txt)
[ "$count" = 2 ] || { echo "FAIL: the equation of y is printed $count times as expected, not 2"; grep -F '<y>' err.txt; exit 1; }
echo PASS
