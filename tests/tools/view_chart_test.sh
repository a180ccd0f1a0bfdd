#!/usr/bin/env bash
# The developer viewer on each example: it opens, draws, and shows the steps
# given with --red in red. Screenshots stay in ${TQ5_SHOTS:-the scratch folder}.
set -u
viewer=$1
examples=$2
. "$(dirname "$0")/../harness/xvfb.sh"
x_scratch
failures=0

for name in toggle parallel choice; do
    cp "$examples/$name.gt" .
    if ! x_launch "^view-chart: $name.gt\$" "$viewer" "$name.gt" 30 0 0 --red 1; then
        echo "FAIL $name: no window"
        failures=$((failures + 1))
        continue
    fi
    pid=$x_pid w=$x_win
    sleep 0.3
    x_shot "$shots/view-$name.png" "$w"
    # Step 1 sits at grid (3, 6) in every example: its square's left edge is
    # at 3*30 - 15 = 75, its middle at 60 + 6*30 = 240 in the window.
    inside=$(x_pixel "$shots/view-$name.png" 77 240)
    [ "$inside" = "255,0,0" ] || { echo "FAIL $name: step 1 is $inside, not red"; failures=$((failures + 1)); }
    kill $pid
    wait $pid 2>/dev/null
done
exit $((failures > 0))
