#!/usr/bin/env bash
# Every example and hand-written chart, laid out anew and shown at scale 30:
# it opens, its initial step is drawn where the layout put it, and the
# screenshot stays in ${TQ5_SHOTS:-the scratch folder} as layout-<name>.png.
set -u
layout=$1
viewer=$2
shift 2
. "$(dirname "$0")/../harness/xvfb.sh"
x_scratch
failures=0

for chart in "$@"; do
    name=$(basename "$chart" .gt)
    if ! "$layout" --all --check --quiet -o "$name.gt" "$chart"; then
        echo "FAIL $name: layout"
        failures=$((failures + 1))
        continue
    fi
    read -r x y < <(sed -n 's/^IS: [0-9]* \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$name.gt" | head -n 1)
    if ! x_launch "^view-chart: $name.gt\$" "$viewer" "$name.gt" 30; then
        echo "FAIL $name: no window"
        failures=$((failures + 1))
        continue
    fi
    pid=$x_pid w=$x_win
    sleep 0.3
    x_shot "$shots/layout-$name.png" "$w"
    # The sheet starts 60 pixels down; the square is 30 wide around the centre.
    left=$((x * 30 - 15)) middle=$((60 + y * 30))
    [ "$(x_pixel "$shots/layout-$name.png" $left $middle)" = "0,0,0" ] || { echo "FAIL $name: no square outline at ($x, $y)"; failures=$((failures + 1)); }
    [ "$(x_pixel "$shots/layout-$name.png" $((left + 2)) $middle)" = "255,255,255" ] || { echo "FAIL $name: square not white"; failures=$((failures + 1)); }
    kill $pid
    wait $pid 2>/dev/null
done
exit $((failures > 0))
