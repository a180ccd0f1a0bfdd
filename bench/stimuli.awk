# Stimuli for the generated charts: `n` lines, every input i0 … i15 at 1
# with probability 0.4, then i2 and i4 held back where the chart's
# assertions "not (i1 and i2)" and "i3 or not i4" would refuse the
# reaction; events are simply left out, levels are put back with "!".
#   awk -v n=REACTIONS -f bench/stimuli.awk
BEGIN {
    srand(3)
    for (r = 0; r < n; r++) {
        for (k = 0; k < 16; k++) on[k] = rand() < 0.4
        if (on[1]) on[2] = 0
        if (!on[3]) on[4] = 0
        line = ""
        for (k = 0; k < 16; k++) if (on[k]) line = line " i" k; else if (k % 5 != 0) line = line " !i" k
        print substr(line, 2)
    }
}
