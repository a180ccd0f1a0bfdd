#!/usr/bin/python3
"""Lays charts out from scratch and checks their lines and their meaning.

    line_check_charts.py TQ5_LAYOUT TQ5_COMPILE GEN_CHART EXAMPLES DATA DOCS

Each chart (the examples, the hand charts of DATA, the README's drill of
DOCS, gen-chart 100 and 1000, and 20 gen-chart --multi charts) loses its
drawing (`tq5-layout --all`) and is laid out again; then line_check.py must
find no fault in it, `tq5-layout --check` no overlap of texts and boxes at
any scale, every self-loop (a transition from a step back into it alone)
must go up on the left of its step, and its automaton must be the
original's byte for byte apart from the digest line, which follows the
chart's text. Prints a summary line for each chart, with its loops that
have no point left of their step, then each failing chart with its faults,
and the failing charts' names last; exit status 1 when one fails.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import line_check  # noqa: E402

DIGEST = "# tq5-compile chart digest "
MULTI_SEEDS = range(1, 21)


def multi_steps(seed):
    return 20 + 5 * seed


def automaton(tq5_compile, chart, out):
    done = subprocess.run([tq5_compile, "--quiet", "-o", out, chart], capture_output=True, text=True)
    if done.returncode != 0:
        return None
    with open(out) as f:
        return [line for line in f.read().splitlines() if not line.startswith(DIGEST)]


def charts(gen_chart, examples, data, docs, work):
    """(label, path) of every chart to lay out, copied into work."""
    found = []
    for path in sorted(glob.glob(os.path.join(examples, "*.gt"))) + sorted(glob.glob(os.path.join(data, "*.gt"))) \
            + [os.path.join(docs, "drill.gt")]:
        label = os.path.relpath(path, os.path.dirname(examples))
        copy = os.path.join(work, label.replace(os.sep, "_"))
        shutil.copyfile(path, copy)
        found.append((label, copy))
    generated = [("gen-chart %d" % steps, [str(steps)], "gen%d" % steps) for steps in (100, 1000)]
    generated += [("gen-chart --multi %d %d" % (multi_steps(seed), seed),
                   ["--multi", str(multi_steps(seed))], "multi%d" % seed) for seed in MULTI_SEEDS]
    for label, args, base in generated:
        seed = label.split()[-1] if "--multi" in label else "1"
        subprocess.run([gen_chart, *args, os.path.join(work, base), seed], check=True)
        found.append((label, os.path.join(work, base + ".gt")))
    return found


def check_one(tq5_layout, tq5_compile, label, original, work):
    """The faults of one chart laid out anew, as lines."""
    laid = original[:-3] + "_laid.gt"
    done = subprocess.run([tq5_layout, "--all", "--quiet", "-o", laid, original], capture_output=True, text=True)
    if done.returncode != 0:
        return ["tq5-layout --all failed: " + done.stderr.strip()]
    problems = []
    checked = subprocess.run([tq5_layout, "--check", laid], capture_output=True, text=True)
    if checked.returncode != 0:
        problems.append("tq5-layout --check finds overlaps or faults:\n" + checked.stderr.strip() + checked.stdout.strip())
    before = automaton(tq5_compile, original, original[:-3] + ".blif")
    after = automaton(tq5_compile, laid, laid[:-3] + ".blif")
    if before is None or after is None:
        problems.append("tq5-compile refused the chart %s" % ("before" if before is None else "laid out"))
    elif before != after:
        problems.append("the laid-out chart's automaton differs from the original's")
    with open(laid, encoding="latin-1") as f:
        chart = line_check.read_chart(f.read())
    faults, allowed, non_planar = line_check.check(chart)
    problems += faults
    returns = line_check.loop_returns(chart)
    problems += ["self-loop of transition %d goes up on the right of step %d" % (t, s)
                 for t, s, own, left in returns if own and not left]
    print("%s: %d links, %s, %d faults, %d allowed crossings, %d of %d self-loops and %d of %d other loops on the right"
          % (label, len(chart.links), "not planar" if non_planar else "planar", len(faults), allowed,
             sum(own and not left for _, _, own, left in returns), sum(own for _, _, own, _ in returns),
             sum(not own and not left for _, _, own, left in returns), sum(not own for _, _, own, _ in returns)))
    return problems


def main(argv):
    if len(argv) != 7:
        sys.stderr.write(__doc__)
        return 2
    tq5_layout, tq5_compile, gen_chart, examples, data, docs = argv[1:]
    failing = []
    with tempfile.TemporaryDirectory() as work:
        for label, path in charts(gen_chart, examples, data, docs, work):
            problems = check_one(tq5_layout, tq5_compile, label, path, work)
            for problem in problems:
                print("  %s: %s" % (label, problem))
            if problems:
                failing.append(label)
    print("failing charts: %s" % (", ".join(failing) if failing else "none"))
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
