#!/usr/bin/python3
"""The line checker on small hand-drawn charts: each kind of fault is found and
named, clean drawings pass, and a chart that cannot be read says so.

    line_check_test.py

The charts of line_fixtures/ share one drawing: transition 0 from step 0 to
step 1 on column 2, transition 1 from step 2 to step 3 on column 6; the
line of transition 1 into its step takes a different way in each. The
`nonplanar_` charts add a graph that is not planar (three steps joined to
three transitions each, without links), where right-angle crossings away
from junctions are allowed.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "line_check.py")
FIXTURES = os.path.join(HERE, "line_fixtures")

T0 = "link 2 (transition 0 into step 1)"
T1 = "link 4 (transition 1 into step 3)"

CASES = [
    ("clean.gt", 0, [], "4 links, planar, 0 faults, 0 allowed crossings"),
    # Both links join step 0: they may meet and run along each other.
    ("shared_step.gt", 0, [], "4 links, planar, 0 faults, 0 allowed crossings"),
    ("crossing.gt", 1, ["crossing: %s and %s at (40, 90)" % (T0, T1)],
     "4 links, planar, 1 faults, 0 allowed crossings"),
    ("touching.gt", 1, ["touching: %s and %s at (40, 90)" % (T0, T1)],
     "4 links, planar, 1 faults, 0 allowed crossings"),
    ("along.gt", 1, ["running along: %s and %s from (40, 85) to (40, 95)" % (T0, T1)],
     "4 links, planar, 1 faults, 0 allowed crossings"),
    # The line into a step stops at its square's edge, as the view draws it.
    ("through_step.gt", 1, ["through step 4: %s, line (120, 100) to (120, 150)" % T1],
     "4 links, planar, 1 faults, 0 allowed crossings"),
    ("through_bar.gt", 1, ["through transition 2: %s, line (120, 100) to (120, 150)" % T1],
     "4 links, planar, 1 faults, 0 allowed crossings"),
    ("nonplanar_crossing.gt", 0, [], "4 links, not planar, 0 faults, 1 allowed crossings"),
    ("nonplanar_at_junction.gt", 1, ["crossing at a junction: %s and %s at (40, 95)" % (T0, T1)],
     "4 links, not planar, 1 faults, 0 allowed crossings"),
    ("nonplanar_slanted.gt", 1, ["crossing not at a right angle: %s and %s at (40, 84)" % (T0, T1)],
     "4 links, not planar, 1 faults, 0 allowed crossings"),
    ("nonplanar_touching.gt", 1, ["touching: %s and %s at (40, 90)" % (T0, T1)],
     "4 links, not planar, 1 faults, 0 allowed crossings"),
    # An AND divergence's double bar is a junction all along, and the
    # crossing 7.5 units above it is too near it.
    ("nonplanar_and_bar.gt", 1,
     ["crossing at a junction: link 2 (transition 0 into steps 1, 4) and %s at (40, 90)" % T1,
      "crossing at a junction: link 2 (transition 0 into steps 1, 4) and %s at (20, 100)" % T1],
     "4 links, not planar, 2 faults, 0 allowed crossings"),
]


def run(*charts, cwd=FIXTURES):
    return subprocess.run([sys.executable, CHECKER, *charts], cwd=cwd, capture_output=True, text=True)


def main():
    failures = []
    for name, status, faults, summary in CASES:
        done = run(name)
        expected = ["%s: %s" % (name, f) for f in faults] + ["%s: %s" % (name, summary)]
        got = done.stdout.splitlines()
        if done.returncode != status or sorted(got) != sorted(expected):
            failures.append("%s: status %d, wanted %d\n  got:\n    %s\n  wanted:\n    %s"
                            % (name, done.returncode, status, "\n    ".join(got), "\n    ".join(expected)))
    both = run("clean.gt", "crossing.gt")
    if both.returncode != 1 or len(both.stdout.splitlines()) != 3:
        failures.append("two charts, one faulty: status %d\n%s" % (both.returncode, both.stdout))
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "cut.gt"), "w") as f:
            f.write("Name: cut\nInput: EndInput:\nOutput: EndOutput:\nStep:\nIS: 0 1 1\n")
        cut = run("cut.gt", cwd=work)
        if cut.returncode != 2 or not cut.stdout.startswith("cut.gt: cannot be read: expected EndStep:"):
            failures.append("a cut chart: status %d, %s" % (cut.returncode, cut.stdout))
    if run().returncode != 2:
        failures.append("no chart is a usage error")
    for failure in failures:
        print("FAIL " + failure)
    print("%d cases, %d failures" % (len(CASES) + 3, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
