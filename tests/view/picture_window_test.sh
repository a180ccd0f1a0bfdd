#!/usr/bin/env bash
# The PNG is the window's drawing: view-chart's window and its --png of the
# same chart at the same scale, compared pixel by pixel over the sheet's
# visible part. Texts are rendered by the X server's Xft in the window and
# by FreeType in the PNG; a few pixels of their edges may differ, nothing
# more. Screenshots stay in ${TQ5_SHOTS:-the scratch folder}.
set -u
viewer=$1
examples=$2
. "$(dirname "$0")/../harness/xvfb.sh"
x_scratch
failures=0
most_different=40  # pixels, out of the 650 x 600 sheet

for name in sorting crossing parallel; do
    cp "$examples/$name.gt" .
    for scale in 20 30 50; do
        env -u DISPLAY "$viewer" "$name.gt" $scale --red 1 --png "$name$scale.png" ||
            { echo "FAIL $name at $scale: no PNG"; failures=$((failures + 1)); continue; }
        if ! x_launch "^view-chart: $name.gt\$" "$viewer" "$name.gt" $scale 0 0 --red 1; then
            echo "FAIL $name at $scale: no window"
            failures=$((failures + 1))
            continue
        fi
        sleep 0.3
        x_shot "$shots/window-$name$scale.png" "$x_win"
        kill $x_pid
        wait $x_pid 2>/dev/null
        # The sheet starts 60 pixels down the window; the PNG, grey like the
        # sheet, is cut or widened to the sheet's 650 x 600.
        convert "$shots/window-$name$scale.png" -crop 650x600+0+60 +repage window.png
        convert "$name$scale.png" -background '#c0c0c0' -extent 650x600 picture.png
        differ=$(compare -metric AE window.png picture.png null: 2>&1)
        echo "$name at $scale: $differ pixels differ"
        [ "$differ" -le $most_different ] 2>/dev/null ||
            { echo "FAIL $name at $scale: $differ pixels differ"; failures=$((failures + 1)); }
    done
done
echo "$((9 - failures)) passed, $failures failed"
exit $((failures > 0))
