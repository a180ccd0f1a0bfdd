#!/usr/bin/env bash
# Writes a chart of N steps in one sequence where every step also jumps to
# the last one: the shape that puts N links into one step.
#   bench/jump_chain.sh N > chart.gt
set -eu
n=$1
echo "Name: jumps"
echo 'Input: "a" : bool EndInput:'
echo "Output: EndOutput:"
echo "Step:"
echo "IS: 0 0 0"
for ((s = 1; s < n; s++)); do echo "NS: $s 0 0"; done
echo "EndStep:"
echo "Transition:"
last=$((n - 1))
for ((s = 0; s < n - 1; s++)); do
  echo "$((2 * s)) 0 0 FR: ($s) TO: ($((s + 1))) : \"a\","
  sep=,
  [ $s = $((n - 2)) ] && sep=
  echo "$((2 * s + 1)) 0 0 FR: ($s) TO: ($last) : \"not a\"$sep"
done
echo "EndTransition:"
echo "Link: EndLinkTable:"
echo "Assertion: EndAssertion:"
