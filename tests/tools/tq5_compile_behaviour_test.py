#!/usr/bin/env python3
"""tq5-compile judged by its behaviour, through tq5-run's traces.

  tq5_compile_behaviour_test.py examples TQ5_COMPILE TQ5_RUN EXAMPLES
      the bundled examples compiled anew run exactly like their bundled
      automata (every input sequence of length 3, and 10,000 random
      reactions); the examples written for the compiler give their traces
      derived by hand, with the compiled and with the committed automaton.
  tq5_compile_behaviour_test.py rules TQ5_COMPILE TQ5_RUN GEN_CHART EXAMPLES
      every chart of EXAMPLES, 50 gen-chart charts, 50 with timers, and 36
      random charts written here (12 with timers), compiled, run side by
      side with grafcet_rules.py (an independent reading of the evolution
      rules and of time): the same dates, steps and outputs on every
      reaction of random stimuli, `+D` words and `init` lines included; and
      a few timelines derived by hand, played by both."""

import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the test runs from the source tree: leave it clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import grafcet_rules  # noqa: E402

BUNDLED = ["toggle", "parallel", "choice"]
WRITTEN = ["sorting", "pulse", "bypass"]
LATER = ["crossing"]  # written by hand like the others, checked once it is there

failures = []


def fail(message):
    print("FAIL " + message)
    failures.append(message)


def compile_chart(tq5_compile, source_gt, work, quiet_expected=False):
    """Copies SOURCE_GT into WORK and compiles it there; returns the base."""
    base = os.path.join(work, os.path.basename(source_gt)[:-3])
    shutil.copy(source_gt, base + ".gt")
    done = subprocess.run([tq5_compile, base], capture_output=True, text=True)
    if done.returncode != 0:
        fail("%s: tq5-compile status %d: %s" % (base, done.returncode, done.stderr.strip()))
        return None
    if quiet_expected and done.stderr:
        fail("%s: tq5-compile said: %s" % (base, done.stderr.strip()))
    return base


def run(tq5_run, base, stimuli):
    path = base + ".stim"
    with open(path, "w") as f:
        f.write(stimuli)
    done = subprocess.run([tq5_run, base, "--quiet", "--stimuli", path], capture_output=True, text=True)
    if done.returncode != 0:
        fail("%s: tq5-run status %d: %s" % (base, done.returncode, done.stderr.strip()))
    return done.stdout


def first_difference(label, expected, got, stimuli):
    """Reports the first reaction where two traces part, with its stimuli
    line unless the clock's own reactions shift the lines (a date field)."""
    lines = stimuli.splitlines()
    e, g = expected.splitlines(), got.splitlines()
    timed = re.fullmatch(r"[0-9]+\t[0-9]+\.[0-9]{3}\t.*", e[0] if e else "")
    for k in range(max(len(e), len(g))):
        a = e[k] if k < len(e) else "<none>"
        b = g[k] if k < len(g) else "<none>"
        if a != b:
            fail("%s: reaction %d%s: expected %r, got %r"
                 % (label, k, "" if timed else " (stimuli line %r)" % (lines[k - 1] if 0 < k <= len(lines) else ""),
                    a, b))
            return


def vector_line(chart, ones, prefix=""):
    """A stimuli line that sets every input: the ones on, the levels off."""
    words = [prefix] if prefix else []
    for name, kind in chart.inputs:
        if name in ones:
            words.append(name)
        elif kind != "event":
            words.append("!" + name)
    return " ".join(words)


def every_sequence(chart, length=3):
    """Every sequence of LENGTH input vectors, each after an idle
    initialisation, then again with its first vector given to the
    initialisation itself."""
    names = [n for n, _ in chart.inputs]
    vectors = [{n for n, bit in zip(names, bits) if bit}
               for bits in itertools.product([0, 1], repeat=len(names))]
    lines = []
    for sequence in itertools.product(vectors, repeat=length):
        lines.append(vector_line(chart, set(), "init"))
        lines.extend(vector_line(chart, v) for v in sequence)
        lines.append(vector_line(chart, sequence[0], "init"))
        lines.extend(vector_line(chart, v) for v in sequence[1:])
    return "\n".join(lines) + "\n"


def duration_word(ms, rng):
    """`+D` in one of the ways a duration may be written."""
    forms = ["%dms" % ms, "%d.%03ds" % divmod(ms, 1000)]
    if ms % 1000 == 0:
        forms.append("%ds" % (ms // 1000))
    if ms % 60 == 0:
        forms.append("%d.%03dmin" % divmod(ms // 60, 1000))
    return "+" + rng.choice(forms)


def delay_words(player, delays, rng):
    """No `+D` at all, the exact date of the next timer change (or one
    millisecond either side), a multiple of a delay of the chart, or any
    duration up to the longest one; now and then split in two words."""
    pick, change = rng.random(), player.next_change()
    if pick < 0.2:
        return []
    if pick < 0.5 and change is not None:
        ms = change - player.now + rng.choice([0, 0, -1, 1])
    elif pick < 0.75 and delays:
        ms = rng.choice(delays) * rng.randint(0, 3)
    else:
        ms = rng.randint(0, max(delays, default=1000))
    ms = max(ms, 0)
    if ms and rng.random() < 0.2:
        part = rng.randint(0, ms)
        return [duration_word(part, rng), duration_word(ms - part, rng)]
    return [duration_word(ms, rng)]


def random_stimuli(chart, count, rng):
    return played_stimuli(chart, count, rng)[0]


def played_stimuli(chart, count, rng):
    """Changes only: events on for one line, levels flipped now and then;
    nine lines in ten satisfy the assertions, a few start with init. For a
    chart with timers the lines also let time pass, played meanwhile by the
    rules to aim at the timer dates. Returns the stimuli and the rules'
    player that played them (None without timers)."""
    rules = grafcet_rules.Rules(chart)
    player = grafcet_rules.Player(chart) if rules.timers else None
    delays = sorted({t for t1, _, t2 in rules.timers for t in (t1, t2) if t})
    kinds = dict(chart.inputs)
    levels = {n: False for n in kinds}
    lines = []
    for _ in range(count):
        for _attempt in range(20):
            events = {n for n, k in kinds.items() if k == "event" and rng.random() < 0.3}
            flips = {n for n, k in kinds.items() if k != "event" and rng.random() < 0.25}
            values = {n: (n in events) if kinds[n] == "event" else levels[n] != (n in flips) for n in kinds}
            if rng.random() < 0.1 or rules.assertion_holds(values):
                break
        words = ["init"] if rng.random() < (0.05 if player else 0.02) else []
        words += sorted(events)
        words += [("" if levels[n] is False else "!") + n for n in sorted(flips)]
        for n in flips:
            levels[n] = not levels[n]
        if player:
            words = delay_words(player, delays, rng) + words
            player.line(" ".join(words))
        lines.append(" ".join(words))
    return "\n".join(lines) + "\n", player


def read_chart(path):
    with open(path) as f:
        return grafcet_rules.read_gt(f.read())


def check_moves(label, trace):
    """A comparison means little if the chart never leaves its initial steps."""
    seen = {line.split("\t")[1] for line in trace.splitlines() if "\t" in line}
    if len(seen) < 2:
        fail("%s: the run never changes the active steps" % label)


def examples(tq5_compile, tq5_run, examples_dir, work):
    rng = random.Random(17)
    for name in BUNDLED:
        source = os.path.join(examples_dir, name + ".gt")
        chart = read_chart(source)
        bundled = os.path.join(work, "bundled", name)
        os.makedirs(os.path.dirname(bundled), exist_ok=True)
        shutil.copy(source, bundled + ".gt")
        shutil.copy(os.path.join(examples_dir, name + ".blif"), bundled + ".blif")
        os.makedirs(os.path.join(work, "compiled"), exist_ok=True)
        compiled = compile_chart(tq5_compile, source, os.path.join(work, "compiled"), quiet_expected=True)
        if compiled is None:
            continue
        for kind, stimuli in (("every sequence of 3", every_sequence(chart)),
                              ("10,000 random reactions", random_stimuli(chart, 10000, rng))):
            expected, got = run(tq5_run, bundled, stimuli), run(tq5_run, compiled, stimuli)
            check_moves(name, expected)
            if expected != got:
                first_difference("%s, %s: compiled vs bundled" % (name, kind), expected, got, stimuli)

    for name in WRITTEN + [n for n in LATER if os.path.exists(os.path.join(examples_dir, n + ".gt"))]:
        source = os.path.join(examples_dir, name)
        with open(source + ".stim") as f:
            stimuli = f.read()
        with open(source + ".trace") as f:
            expected = f.read()
        os.makedirs(os.path.join(work, "written"), exist_ok=True)
        compiled = compile_chart(tq5_compile, source + ".gt", os.path.join(work, "written"), quiet_expected=True)
        if compiled is not None:
            first_difference(name + " compiled: trace derived by hand", expected, run(tq5_run, compiled, stimuli),
                             stimuli)
        if name not in WRITTEN and not os.path.exists(source + ".blif"):
            continue
        committed = os.path.join(work, "committed", name)
        os.makedirs(os.path.dirname(committed), exist_ok=True)
        shutil.copy(source + ".gt", committed + ".gt")
        shutil.copy(source + ".blif", committed + ".blif")
        first_difference(name + " committed .blif: trace derived by hand", expected,
                         run(tq5_run, committed, stimuli), stimuli)


def trace_sets(text, timed):
    out = []
    for line in text.splitlines():
        fields = line.split("\t")
        date = fields.pop(1) if timed and len(fields) > 1 else None
        out.append((int(fields[0]), date, set(fields[1].split()), set(fields[2].split()), fields[3:] != []))
    return out


def side_by_side(label, tq5_run, base, chart, stimuli, player=None):
    """Returns the rules' trace when tq5-run's is the same; PLAYER, when
    given, has already played the stimuli."""
    lines = stimuli.splitlines()
    if player is None:
        player = grafcet_rules.Player(chart)
        for line in lines:
            player.line(line)
    timed = bool(player.rules.timers)
    got = trace_sets(run(tq5_run, base, stimuli), timed)
    expected = [(n, "%d.%03d" % divmod(d, 1000) if timed else None, set(s), set(o), r)
                for n, d, s, o, r in player.trace]
    if len(got) != len(expected):
        fail("%s: tq5-run gave %d reactions, the rules %d" % (label, len(got), len(expected)))
    for e, g in zip(expected, got):
        if e != g:
            k = player.line_of[e[0]]
            fail("%s: reaction %d (stimuli line %d %r): rules give %s, tq5-run %s"
                 % (label, e[0], k, lines[k - 1] if k else "", shown(e), shown(g)))
            return
    return player.trace


def shown(reaction):
    _, date, steps, outputs, refused = reaction
    return "%ssteps %s outputs %s%s" % ("at %s " % date if date else "", sorted(steps), sorted(outputs),
                                        " refused" if refused else "")


AND = ["and", "AND", "&", "."]
OR = ["or", "OR", "+"]
NOT = ["not", "NOT", "!", "~"]
OTHER = ["xor", "XOR", "xnor", "XNOR"]


def random_expression(rng, names, depth=3):
    """Random text in the expression language, its synonyms and brackets
    included; precedence is left to the parsers on both sides."""
    def factor(d):
        pick = rng.random()
        if d > 0 and pick < 0.2:
            return rng.choice(NOT) + " " + factor(d - 1)
        if d > 0 and pick < 0.4:
            opening, closing = rng.choice([("(", ")"), ("[", "]")])
            return opening + " " + sum_(d - 1) + " " + closing
        if pick < 0.45 if d > 0 else pick < 0.05:
            return rng.choice(["0", "1"])
        return rng.choice(names)

    def product(d):
        return (" " + rng.choice(AND) + " ").join(factor(d) for _ in range(rng.randint(1, 2)))

    def sum_(d):
        text = product(d)
        for _ in range(rng.choice([0, 0, 1, 1, 2])):
            text += " " + rng.choice(OR + OR + OTHER) + " " + product(d)
        return text
    return sum_(depth)


def step_list(positions):
    return "(%s)" % ", ".join(map(str, positions)) if positions else ""


DELAYS = ["0s", "100ms", "250ms", "0.5s", "1s", "1.5s", "0.01min", "0.001h"]


def timer_atoms(rng, numbers):
    """Timers on a few steps, in every form, with and without blanks."""
    atoms = []
    for _ in range(4):
        step, t1, t2 = "X%d" % rng.choice(numbers), rng.choice(DELAYS), rng.choice(DELAYS)
        slash = rng.choice(["/", " / "])
        atoms.append(rng.choice([t1 + slash + step, step + slash + t2, t1 + slash + step + slash + t2]))
    return atoms


def rich_chart(rng, index, timed=False):
    """A small chart with what gen-chart never writes: steps numbered out of
    order (some with leading zeros), every step kind, source, sink and
    self-loop transitions, step variables, P actions, conditions, undriven
    outputs, an assertion; timers when TIMED."""
    large = 4 if index % 8 == 7 else 0  # parities: receptivities too large for a flat cover
    inputs = [(n, rng.choice(["event", "bool"])) for n in "abcdefgh"[:rng.randint(2, 4) + large]]
    outputs = ["o%d" % k for k in range(rng.randint(1, 3))]
    count = rng.randint(2, 7)
    numbers = rng.sample(range(40), count)
    kinds = ["IS:"] + [rng.choice(["NS:"] * 6 + ["IS:", "EIS:", "SEIS:", "MS:", "ES:", "SES:", "BMS:", "EMS:"])
                       for _ in range(count - 1)]
    rng.shuffle(kinds)
    names = [n for n, _ in inputs] + ["X%d" % n for n in numbers]
    if timed:
        names += timer_atoms(rng, numbers) * 2
    text = ["Name: rich%d" % index,
            "Input: " + " ".join('"%s" : %s' % i for i in inputs) + " EndInput:",
            "Output: " + " ".join('"%s" : bool' % o for o in outputs) + " EndOutput:", "Step:"]
    for k, (kind, number) in enumerate(zip(kinds, numbers)):
        actions = ""
        for _ in range(rng.choice([0, 0, 1, 1, 2])):
            condition = rng.choice(["", "1", random_expression(rng, names, 1)])
            actions += ' %d "%s" : "%s"' % (rng.randrange(len(outputs)), rng.choice("NNPPS"), condition)
        written = rng.choice(["%d", "%d", "%03d"]) % number  # "007" names step 7
        text.append("%s %s %d %d%s" % (kind, written, 3 + 6 * (k % 3), 2 + 4 * k,
                                       " Action:" + actions + " EndAction:" if actions else ""))
    text += ["EndStep:", "Transition:"]
    # A ring through every step keeps the chart moving; the extra
    # transitions bring joins, forks, sources, sinks and self-loops.
    arcs = [([k], sorted({(k + 1) % count, (k + rng.choice([1, 1, 1, 2])) % count})) for k in range(count)]
    for _ in range(rng.randint(1, count)):
        arcs.append(tuple(sorted(rng.choices(range(count), k=rng.choice([0, 1, 1, 2]))) for _ in range(2)))
    rng.shuffle(arcs)
    transitions = []
    for t, (number, (before, after)) in enumerate(zip(rng.sample(range(100), len(arcs)), arcs)):
        # Inputs weigh more than step variables, or little would ever fire.
        receptivity = random_expression(rng, names + [n for n, _ in inputs] * 2, rng.randint(0, 2))
        if large and rng.random() < 0.5:
            parity = [n for n, _ in inputs] + [rng.choice(names)]
            rng.shuffle(parity)
            receptivity = " xor ".join(parity) + " or " + receptivity
        if rng.random() < 0.1:
            receptivity = "  " + receptivity + " "
        if rng.random() < 0.05:
            receptivity = "<%d> %s" % (rng.randint(1, 3), receptivity)
        transitions.append('%d %d %d FR: %s TO: %s : "%s"' % (number, 6, 4 + 4 * t, step_list(before),
                                                            step_list(after), receptivity))
    text.append(",\n".join(transitions))
    text += ["EndTransition:", "Link: EndLinkTable:"]
    assertion = '"not (%s and %s)"' % (inputs[0][0], inputs[1][0]) if rng.random() < 0.3 else ""
    text.append("Assertion: %s EndAssertion:" % assertion)
    return "\n".join(text) + "\n"


def small_chart(inputs, outputs, steps, transitions, levels=(), assertion=""):
    """A chart from short lines: events INPUTS, bool inputs LEVELS, steps as
    "KIND NUMBER" with the text of their actions, transitions as
    (upstream, downstream, receptivity)."""
    declared = ['"%s" : event' % n for n in inputs] + ['"%s" : bool' % n for n in levels]
    text = ["Name: small", "Input: " + " ".join(declared) + " EndInput:",
            "Output: " + " ".join('"%s" : bool' % n for n in outputs) + " EndOutput:", "Step:"]
    text += ["%s 3 %d%s" % (step, 2 + 4 * k, " Action: %s EndAction:" % actions if actions else "")
             for k, (step, actions) in enumerate(steps)]
    text += ["EndStep:", "Transition:",
             ",\n".join('%d 3 %d FR: %s TO: %s : "%s"' % (t, 4 + 4 * t, step_list(before), step_list(after), r)
                        for t, (before, after, r) in enumerate(transitions)),
             "EndTransition:", "Link: EndLinkTable:", 'Assertion: %s EndAssertion:' % assertion]
    return "\n".join(text) + "\n"


# Timelines derived by hand from the rules, played by tq5-run and by the
# rules alike: (name, chart, stimuli, trace).
TIMELINES = [
    # Action conditions read the situation reached: not X2 on step 2 is
    # never on, X40 on step 40 is on from the reaction that enters 40.
    ("conditions read the situation reached",
     small_chart(["a"], ["q", "amber"], [("IS: 1", ""), ("NS: 2", '0 "N" : "not X2"'), ("NS: 40", '1 "N" : "X40"')],
                 [([0], [1], "a"), ([1], [2], "a"), ([2], [0], "a")]),
     "a\na\n\na\na\n",
     "0\t1\t\n1\t2\t\n2\t40\tamber\n3\t40\tamber\n4\t1\t\n5\t2\t\n"),
    # A delayed receptivity, a time-limited action (not 1s/X2) and a falling
    # delay (X2/2s): the clock reacts at 2 s and 4 s by itself, the change
    # at 6 s is the line's own reaction, a step left at 4 s (1s/X2, 3s/X2
    # fall then) makes no reaction, and init forgets step 2's run, so
    # nothing happens at 12 s.
    ("delays on a step, the clock's reactions, init",
     small_chart(["go"], ["o", "p"], [("IS: 1", '1 "N" : "X2 / 2s"'), ("NS: 2", '0 "N" : "not 1s/X2"')],
                 [([0], [1], "go"), ([1], [0], "3s/X2")]),
     "+500ms +500ms go\n+5s\n+1s go\n+1s\n+1s\n+1s\ninit\n+3s\n",
     "0\t0.000\t1\t\n1\t1.000\t2\to\n2\t2.000\t2\t\n3\t4.000\t1\tp\n4\t6.000\t1\t\n"
     "5\t7.000\t2\to\n6\t8.000\t2\t\n7\t9.000\t2\t\n8\t10.000\t1\tp\n9\t10.000\t1\t\n"
     "10\t13.000\t1\t\n"),
    # Step 2 left and entered by one reaction keeps its run (late at 2 s);
    # 0s/X2 is X2, in a condition the step after the reaction, like here;
    # re-entered within X2/1s, hold never
    # falls; a run of 1 s is too short for 1500ms/X2/1s, which stays off.
    ("runs kept, re-entered, too short",
     small_chart(["go", "loop", "back"], ["late", "now", "here", "hold", "short"],
                 [("IS: 1", ""), ("NS: 2", '0 "N" : "2s/X2" 1 "N" : "0s/X2" 2 "N" : "X2"'),
                  ("IS: 9", '3 "N" : "X2/1s" 4 "N" : "1500ms / X2 / 1s"')],
                 [([0], [1], "go"), ([1], [1], "loop"), ([1], [0], "back")]),
     "go\n+1s loop\n+1s\nback\n+500ms go\n+1s back\n+2s\ninit go\n+1999ms\n+1ms\n",
     "0\t0.000\t1 9\t\n1\t0.000\t2 9\there now\n2\t1.000\t2 9\there hold now\n"
     "3\t1.500\t2 9\there hold now short\n4\t2.000\t2 9\there hold late now short\n"
     "5\t2.000\t1 9\thold short\n6\t2.500\t2 9\there hold now short\n7\t3.000\t2 9\there hold now\n"
     "8\t3.500\t1 9\thold\n9\t4.500\t1 9\t\n10\t5.500\t1 9\t\n11\t5.500\t2 9\there now\n"
     "12\t7.000\t2 9\there hold now short\n13\t7.499\t2 9\there hold now short\n"
     "14\t7.500\t2 9\there hold late now short\n"),
    # Refused reactions: the clock's reaction at 2 s is refused with h still
    # held, like the lines around it; a refused init still restarts the
    # runs, so step 2's run from 18.5 s makes no reaction at 20.5 s.
    ("refused reactions and inits",
     small_chart(["go"], ["o"], [("IS: 1", '0 "N" : "X2/1s"'), ("NS: 2", "")], [([0], [1], "go"), ([1], [0], "2s/X2")],
                 levels=["h"], assertion='"not h"'),
     "go\n+1s h\n+3s\n!h\n+1s\nh\ninit go\n+500ms !h\n+10s\ninit h\n+1s !h\n+2s go\n+1s h init\n+5s !h\n",
     "0\t0.000\t1\t\n1\t0.000\t2\t\n2\t1.000\t2\t\tassertion violated\n3\t2.000\t2\t\tassertion violated\n"
     "4\t4.000\t2\t\tassertion violated\n5\t4.000\t1\to\n6\t5.000\t1\t\n7\t5.000\t1\t\tassertion violated\n"
     "8\t5.000\t1\t\tassertion violated\n9\t5.500\t1\t\n10\t15.500\t1\t\n11\t15.500\t1\t\tassertion violated\n"
     "12\t16.500\t1\t\n13\t18.500\t2\t\n14\t19.500\t1\t\tassertion violated\n15\t24.500\t1\t\n"),
]


def timelines(tq5_compile, tq5_run, work):
    for index, (name, chart_text, stimuli, expected) in enumerate(TIMELINES):
        chart = grafcet_rules.read_gt(chart_text)
        rules = grafcet_rules.trace_text(grafcet_rules.play(chart, stimuli.splitlines()),
                                         bool(grafcet_rules.Rules(chart).timers))
        first_difference(name + ": the rules", expected, rules, stimuli)
        source = os.path.join(work, "timeline%d.gt" % index)
        with open(source, "w") as f:
            f.write(chart_text)
        base = compile_chart(tq5_compile, source, os.path.join(work, "compiled"), quiet_expected=True)
        if base is not None:
            first_difference(name + ": tq5-run", expected, run(tq5_run, base, stimuli), stimuli)


def time_cases(chart, stimuli):
    """Whether the stimuli ever end a run before a T1 of its step, and ever
    enter a step again before a T2 after it was left."""
    player, short, held = grafcet_rules.Player(chart), False, False
    for line in stimuli.splitlines():
        player.line(line)
        for t1, step, t2 in player.rules.timers:
            runs = player.runs.get(player.rules.position[step[1:]], [])
            short |= any(f is not None and f - r < t1 for r, f in runs[-2:])
            held |= len(runs) > 1 and runs[-1][0] - runs[-2][1] < t2
    return short, held


def has_intermediate_signals(blif, chart):
    """True when a cover defines a signal that is neither a step's, a
    transition's nor an output: the compiler split a large function."""
    known = set(chart.outputs)
    with open(blif) as f:
        for line in f:
            if line.startswith(".names"):
                name = line.split()[-1]
                if name not in known and not re.fullmatch(r"(N|X|T|EXPORTED_ZX)[0-9]+", name):
                    return True
    return False


def rules(tq5_compile, tq5_run, gen_chart, examples_dir, work):
    rng = random.Random(1717)
    names = sorted(f[:-3] for f in os.listdir(examples_dir) if f.endswith(".gt"))
    if not set(BUNDLED + WRITTEN) <= set(names):
        fail("examples missing from %s: %s" % (examples_dir, sorted(set(BUNDLED + WRITTEN) - set(names))))
    for name in names:
        source = os.path.join(examples_dir, name + ".gt")
        chart = read_chart(source)
        base = compile_chart(tq5_compile, source, work)
        if base is not None:
            side_by_side(name, tq5_run, base, chart, *played_stimuli(chart, 2000, rng))
    for seed in range(1, 51):
        steps = 1 + (seed * 7) % 60
        base = os.path.join(work, "gen%d" % seed)
        subprocess.run([gen_chart, str(steps), base, str(seed)], check=True, capture_output=True)
        chart = read_chart(base + ".gt")
        if compile_chart(tq5_compile, base + ".gt", os.path.join(work, "compiled")) is None:
            continue
        compiled = os.path.join(work, "compiled", "gen%d" % seed)
        label = "gen-chart %d %d" % (steps, seed)
        played = side_by_side(label, tq5_run, compiled, chart, random_stimuli(chart, 400, rng))
        if played and steps > 1 and len({frozenset(s) for _, _, s, _, _ in played}) < 2:
            fail(label + ": the run never changes the active steps")
    clock_reactions = 0
    for seed in range(1, 51):
        timers, steps = 1 + seed % 6, 2 + (seed * 7) % 30
        base = os.path.join(work, "timed%d" % seed)
        label = "gen-chart --timers %d %d %d" % (timers, steps, seed)
        done = subprocess.run([gen_chart, "--timers", str(timers), str(steps), base, str(seed)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            fail("%s: status %d: %s" % (label, done.returncode, done.stderr.strip()))
            break
        chart = read_chart(base + ".gt")
        if not grafcet_rules.Rules(chart).timers:
            fail(label + ": no timer in the chart")
        if compile_chart(tq5_compile, base + ".gt", os.path.join(work, "compiled")) is None:
            continue
        stimuli, player = played_stimuli(chart, 200, rng)
        played = side_by_side(label, tq5_run, os.path.join(work, "compiled", "timed%d" % seed), chart, stimuli,
                              player)
        if played:
            clock_reactions += len(played) - 1 - len(stimuli.splitlines())
            if len({frozenset(s) for _, _, s, _, _ in played}) < 2:
                fail(label + ": the run never changes the active steps")
    if clock_reactions == 0:
        fail("no gen-chart chart with timers ever reacted by the clock alone")
    intermediate = 0
    for index in range(24):
        base = os.path.join(work, "rich%d" % index)
        with open(base + ".gt", "w") as f:
            f.write(rich_chart(rng, index))
        chart = read_chart(base + ".gt")
        if compile_chart(tq5_compile, base + ".gt", os.path.join(work, "compiled")) is not None:
            intermediate += has_intermediate_signals(os.path.join(work, "compiled", "rich%d.blif" % index), chart)
            if side_by_side("rich chart %d" % index, tq5_run, os.path.join(work, "compiled", "rich%d" % index),
                            chart, random_stimuli(chart, 300, rng)) is None:
                with open(base + ".gt") as f:
                    print(f.read())
    if intermediate == 0:
        fail("no rich chart compiled into intermediate signals: the parities no longer reach that path")
    cases = [False, False]
    for index in range(24, 36):
        base = os.path.join(work, "rich%d" % index)
        with open(base + ".gt", "w") as f:
            f.write(rich_chart(rng, index, timed=True))
        chart = read_chart(base + ".gt")
        stimuli, player = played_stimuli(chart, 300, rng)
        cases = [a or b for a, b in zip(cases, time_cases(chart, stimuli))]
        if compile_chart(tq5_compile, base + ".gt", os.path.join(work, "compiled")) is not None:
            if side_by_side("rich chart %d" % index, tq5_run, os.path.join(work, "compiled", "rich%d" % index),
                            chart, stimuli, player) is None:
                with open(base + ".gt") as f:
                    print(f.read())
    if cases != [True, True]:
        fail("the rich charts with timers never end a run before its T1 (%s) or re-enter a step within its T2 (%s)"
             % tuple(cases))
    timelines(tq5_compile, tq5_run, work)


def main(argv):
    mode = argv[1]
    with tempfile.TemporaryDirectory() as work:
        if mode == "examples":
            examples(argv[2], argv[3], argv[4], work)
        elif mode == "rules":
            os.makedirs(os.path.join(work, "compiled"))
            rules(argv[2], argv[3], argv[4], argv[5], work)
        else:
            sys.exit("usage: tq5_compile_behaviour_test.py examples|rules ...")
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
