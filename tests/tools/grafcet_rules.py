"""A second, deliberately naive reading of a chart's behaviour, to check
tq5-compile against: the chart is read straight from its .gt text, its
expressions are evaluated by a small recursive-descent evaluator, and one
reaction follows the evolution rules literally, with sets of steps instead
of BDDs. It also plays a stimuli file the way tq5-run does (events last one
reaction, levels until changed, `init` lines, refused reactions), so that
its trace can be laid beside tq5-run's.

Time is read the same naive way: every step keeps the list of its activity
runs [r, f) in whole milliseconds, a timer atom T1/Xn/T2 holds at date d
when some run that lasted at least T1 (or still runs) has r + T1 <= d <
f + T2, and the next date at which the clock reacts by itself is found by
trying every r + T1 and f + T2 of every run."""

import re
from dataclasses import dataclass, field

INITIAL_KINDS = {"IS:", "EIS:", "SEIS:"}
STEP_KINDS = INITIAL_KINDS | {"NS:", "MS:", "BMS:", "EMS:", "ES:", "SES:"}


class ChartError(Exception):
    pass


DURATION = re.compile(r"([0-9]+)(?:\.([0-9]{1,3}))?(ms|s|min|h)")
UNIT_MS = {"ms": 1, "s": 1000, "min": 60000, "h": 3600000}
LONGEST_MS = 1000 * UNIT_MS["h"]


def duration_ms(text):
    """Whole milliseconds of a duration such as 5s, 1.5s, 250ms or 2min."""
    m = DURATION.fullmatch(text)
    if not m:
        raise ChartError("not a duration: " + repr(text))
    decimals = m.group(2) or ""
    scaled = (int(m.group(1)) * 10 ** len(decimals) + int(decimals or 0)) * UNIT_MS[m.group(3)]
    ms, rest = divmod(scaled, 10 ** len(decimals))
    if rest or ms > LONGEST_MS:
        raise ChartError("not a whole number of milliseconds up to 1000 h: " + repr(text))
    return ms


# ---------------------------------------------------------------- expressions

WORD_CHARS = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.,@")
SYNONYMS = {
    "(": "(", "[": "(", ")": ")", "]": ")",
    "and": "and", "AND": "and", ".": "and", "&": "and",
    "or": "or", "OR": "or", "+": "or", "|": "or",
    "not": "not", "NOT": "not", "!": "not", "~": "not",
    "xor": "xor", "XOR": "xor", "xnor": "xnor", "XNOR": "xnor",
    "0": "0", "1": "1",
}


def tokens(text):
    """The expression parser's tokens: runs of word characters, '-' with the
    digits and full stops after it, any other character alone."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == " ":
            i += 1
            continue
        j = i + 1
        if c in WORD_CHARS:
            while j < len(text) and text[j] in WORD_CHARS:
                j += 1
        elif c == "-":
            while j < len(text) and (text[j].isdigit() or text[j] == "."):
                j += 1
        word = text[i:j]
        out.append(SYNONYMS.get(word, ("name", word)))
        i = j
    return out


class Expression:
    """sum := sum (or|xor|xnor) product; product := product and factor;
    factor := ( sum ) | not factor | timer | name | 0 | 1;
    timer := duration / step | step / duration | duration / step / duration.
    A timer stands in the tree as ("timer", (T1, step name, T2)), the key
    under which its value is looked up."""

    def __init__(self, text, names, steps=frozenset()):
        self.steps = steps  # the step variables a timer may name; none in assertions
        self.timers = set()
        self.text = text.strip(" \t")
        prefix = re.match(r"<\s*([0-9]+)\s*>", self.text)
        if prefix and int(prefix.group(1)) > 0:
            self.text = self.text[prefix.end():]  # all firable transitions fire: a priority changes nothing
        if not self.text:
            raise ChartError("empty expression")
        self.toks = tokens(self.text)
        self.pos = 0
        self.tree = self.sum(names)
        if self.pos != len(self.toks):
            raise ChartError("trailing tokens in " + repr(text))

    def peek(self):
        return self.toks[self.pos] if self.pos < len(self.toks) else None

    def take(self):
        tok = self.peek()
        if tok is None:
            raise ChartError("unexpected end of " + repr(self.text))
        self.pos += 1
        return tok

    def sum(self, names):
        left = self.product(names)
        while self.peek() in ("or", "xor", "xnor"):
            left = (self.take(), left, self.product(names))
        return left

    def product(self, names):
        left = self.factor(names)
        while self.peek() == "and":
            self.take()
            left = ("and", left, self.factor(names))
        return left

    def factor(self, names):
        tok = self.take()
        if tok == "(":
            inner = self.sum(names)
            if self.take() != ")":
                raise ChartError("unbalanced " + repr(self.text))
            return inner
        if tok == "not":
            return ("not", self.factor(names))
        if tok in ("0", "1"):
            return ("const", tok == "1")
        if isinstance(tok, tuple) and self.peek() == ("name", "/"):
            return self.timer(tok[1])
        if isinstance(tok, tuple) and tok[1] in names:
            return tok
        raise ChartError("unknown name or token %r in %r" % (tok, self.text))

    def word(self):
        tok = self.take()
        if not isinstance(tok, tuple):
            raise ChartError("a timer without a step or a duration in " + repr(self.text))
        return tok[1]

    def timer(self, first):
        self.take()
        if not DURATION.fullmatch(first):  # Xn/T2
            t1, step, t2 = 0, first, duration_ms(self.word())
        else:
            t1, step, t2 = duration_ms(first), self.word(), 0
            if self.peek() == ("name", "/"):
                self.take()
                t2 = duration_ms(self.word())
        if step not in self.steps:
            raise ChartError("a timer on %r, not a step of the chart, in %r" % (step, self.text))
        if t1 == 0 and t2 == 0:  # 0s/X2 is X2, a condition's too
            return ("name", step)
        key = (t1, step, t2)
        self.timers.add(key)
        return ("timer", key)

    def value(self, env):
        return evaluate(self.tree, env)


def evaluate(node, env):
    op = node[0]
    if op in ("name", "timer"):
        return env[node[1]]
    if op == "const":
        return node[1]
    if op == "not":
        return not evaluate(node[1], env)
    a, b = evaluate(node[1], env), evaluate(node[2], env)
    return {"and": a and b, "or": a or b, "xor": a != b, "xnor": a == b}[op]


# ---------------------------------------------------------------- .gt text

GT_TOKEN = re.compile(r'\s+|"[^"]*"|[A-Za-z0-9_]+:?|.', re.S)


KEYWORDS = STEP_KINDS | {
    "Name:", "Input:", "EndInput:", "Output:", "EndOutput:", "Step:", "EndStep:", "Action:", "EndAction:",
    "Transition:", "EndTransition:", "TO:", "FR:", "Line:", "EndLine:", "Link:", "EndLinkTable:",
    "BeginLink:", "Conv:", "Div:", "EndLink:", "Assertion:", "EndAssertion:", "IdentS:", "IdentT:"}


def gt_tokens(text):
    for m in GT_TOKEN.finditer(text):
        tok = m.group(0)
        if tok.isspace():
            continue
        if tok.endswith(":") and len(tok) > 1 and tok not in KEYWORDS:
            yield tok[:-1]  # only keywords carry their colon
            yield ":"
        else:
            yield tok


@dataclass
class Step:
    number: str
    initial: bool
    actions: list = field(default_factory=list)  # (output index, 'N' or 'P', condition text)


@dataclass
class Transition:
    number: str
    before: list  # 0-based step positions
    after: list
    receptivity: str


@dataclass
class Chart:
    inputs: list  # (name, 'event' or 'bool')
    outputs: list
    steps: list
    transitions: list
    assertions: list


class _Reader:
    def __init__(self, text):
        self.toks = list(gt_tokens(text))
        self.pos = 0

    def peek(self):
        return self.toks[self.pos]

    def take(self, expected=None):
        tok = self.toks[self.pos]
        if expected is not None and tok != expected:
            raise ChartError("expected %s, got %s" % (expected, tok))
        self.pos += 1
        return tok

    def string(self):
        tok = self.take()
        if not tok.startswith('"'):
            raise ChartError("expected a string, got " + tok)
        return tok.replace('"', "")

    def declarations(self, end):
        out = []
        while self.peek() != end:
            name = self.string()
            self.take(":")
            out.append((name, self.take()))
        self.take(end)
        return out

    def step_list(self):
        if self.peek() not in ("(", "["):
            return []
        self.take()
        out = [int(self.take())]
        while self.peek() == ",":
            self.take()
            out.append(int(self.take()))
        self.take()
        return out


def read_gt(text):
    r = _Reader(text)
    r.take("Name:")
    r.take()
    r.take("Input:")
    inputs = r.declarations("EndInput:")
    r.take("Output:")
    outputs = [name for name, _ in r.declarations("EndOutput:")]
    r.take("Step:")
    steps = []
    while r.peek() != "EndStep:":
        kind = r.take()
        if kind not in STEP_KINDS:
            raise ChartError("bad step kind " + kind)
        step = Step(str(int(r.take())), kind in INITIAL_KINDS)
        r.take(), r.take()  # position
        if r.peek() == "Action:":
            r.take()
            while r.peek() != "EndAction:":
                output = int(r.take())
                qualifier = "P" if r.string() == "P" else "N"
                r.take(":")
                step.actions.append((output, qualifier, r.string()))
            r.take()
        steps.append(step)
    r.take("EndStep:")
    r.take("Transition:")
    transitions = []
    while r.peek() != "EndTransition:":
        if r.peek() == ",":
            r.take()
        number = str(int(r.take()))
        r.take(), r.take()  # position
        r.take("FR:")
        before = r.step_list()
        r.take("TO:")
        after = r.step_list()
        r.take(":")
        transitions.append(Transition(number, before, after, r.string()))
    r.take("EndTransition:")
    while r.peek() != "Assertion:":
        r.take()  # the drawing plays no part in the behaviour
    r.take()
    assertions = []
    while r.peek() != "EndAssertion:":
        if r.peek() == ",":
            r.take()
        assertions.append(r.string())
    return Chart(inputs, outputs, steps, transitions, assertions)


# ---------------------------------------------------------------- reactions

class Rules:
    """One reaction: a transition fires when every step before it is active
    and its receptivity holds; all fire together; a step is active after the
    reaction when it was and nothing left it, or something entered it.
    Receptivities read the steps before the reaction, action conditions the
    steps after it; timers are values given with the inputs. Outputs: N
    actions while the step is active after the reaction (and the condition
    holds), P actions only when it has just become active."""

    def __init__(self, chart):
        self.chart = chart
        self.position = {s.number: i for i, s in enumerate(chart.steps)}
        steps = frozenset("X" + s.number for s in chart.steps)
        names = {n for n, _ in chart.inputs} | steps
        self.receptivities = [Expression(t.receptivity, names, steps) for t in chart.transitions]
        self.conditions = [[(o, q, Expression(c, names, steps) if c.strip(" \t") else None)
                            for o, q, c in s.actions] for s in chart.steps]
        inputs = {n for n, _ in chart.inputs}
        self.assertion = [Expression(a, inputs) for a in chart.assertions]
        self.timers = sorted(set().union(*(e.timers for e in self.receptivities),
                                         *(c.timers for a in self.conditions for _, _, c in a if c)))

    def initial(self):
        return {i for i, s in enumerate(self.chart.steps) if s.initial}

    def assertion_holds(self, values):
        return all(a.value(values) for a in self.assertion)

    def steps_env(self, active):
        return {"X" + s.number: i in active for i, s in enumerate(self.chart.steps)}

    def react(self, active, values, timers=None):
        env = dict(values, **self.steps_env(active))
        env.update(timers or {})
        left, entered = set(), set()
        for t, r in zip(self.chart.transitions, self.receptivities):
            if all(s in active for s in t.before) and r.value(env):
                left.update(t.before)
                entered.update(t.after)
        after = (active - left) | entered
        env.update({"X" + self.chart.steps[i].number: i in after for i in active ^ after})
        on = set()
        for i, actions in enumerate(self.conditions):
            for o, q, cond in actions:
                if i in after and (q == "N" or i not in active) and (cond is None or cond.value(env)):
                    on.add(o)
        return after, on


class Player:
    """Plays stimuli lines the way tq5-run does: reaction 0 at date 0 with
    every input at 0, then per line the clock's own reactions at the timer
    changes strictly inside the line's `+D`, then the line's reaction at its
    end. `trace` holds (reaction, date in ms, steps, outputs, refused),
    `line_of` the stimuli line of each reaction (0 before the first)."""

    def __init__(self, chart):
        self.chart = chart
        self.rules = Rules(chart)
        self.kinds = dict(chart.inputs)
        self.levels = {n: False for n in self.kinds}
        self.shown = ([], [])
        self.active = self.rules.initial()
        self.runs = {}  # step position -> [[r, f]], f None while the run goes on
        self.now = 0
        self.trace, self.line_of, self.lines = [], [], 0
        self.reaction(True, set())

    def timer(self, key, date):
        t1, step, t2 = key
        return any((f is None or f - r >= t1) and r + t1 <= date and (f is None or date < f + t2)
                   for r, f in self.runs.get(self.rules.position[step[1:]], []))

    def next_change(self):
        """The least date after now at which a timer differs from its value
        one millisecond before, the runs being as they stand."""
        best = None
        for key in self.rules.timers:
            t1, step, t2 = key
            for r, f in self.runs.get(self.rules.position[step[1:]], []):
                for date in (r + t1, None if f is None else f + t2):
                    if (date is not None and date > self.now and (best is None or date < best)
                            and self.timer(key, date) != self.timer(key, date - 1)):
                        best = date
        return best

    def reaction(self, init, events):
        chart, kinds = self.chart, self.kinds
        values = {n: (n in events) if kinds[n] == "event" else self.levels[n] for n in kinds}
        if init:  # refused or not, it restarts the runs; refused, it shows the initial steps and no output
            self.active = self.rules.initial()
            self.runs = {i: [[self.now, None]] for i in self.active}
            self.shown = ([chart.steps[i].number for i in sorted(self.active)], [])
        refused = not self.rules.assertion_holds(values)
        if not refused:
            timers = {key: self.timer(key, self.now) for key in self.rules.timers}
            after, on = self.rules.react(self.active, values, timers)
            for i in self.active - after:
                self.runs[i][-1][1] = self.now
            for i in after - self.active:
                self.runs.setdefault(i, []).append([self.now, None])
            self.active = after
            self.shown = ([chart.steps[i].number for i in sorted(after)],
                          sorted(chart.outputs[o] for o in on))  # tq5-run's order: by name
        self.trace.append((len(self.trace), self.now, self.shown[0], self.shown[1], refused))
        self.line_of.append(self.lines)

    def line(self, text):
        self.lines += 1
        if text.lstrip().startswith("#"):
            return  # a note between reactions; an empty line is a reaction
        words = text.split("#", 1)[0].split()
        end = self.now + sum(duration_ms(w[1:]) for w in words if w.startswith("+"))
        while True:
            date = self.next_change()
            if date is None or date >= end:
                break
            self.now = date
            self.reaction(False, set())
        self.now = end
        events = set()
        for w in words:
            if w == "init" or w.startswith("+"):
                continue
            name = w[1:] if w.startswith("!") else w
            if self.kinds.get(name) == "event":
                events.add(name)
            else:
                self.levels[name] = not w.startswith("!")
        self.reaction("init" in words, events)


def play(chart, lines):
    """tq5-run's trace of `lines`, one (reaction, date in ms, steps,
    outputs, refused) per reaction, reaction 0 being the initial one."""
    player = Player(chart)
    for line in lines:
        player.line(line)
    return player.trace


def trace_text(trace, timed):
    """tq5-run's text: the date field only for a chart with a timer."""
    return "".join("%d\t%s%s\t%s%s\n" % (n, "%d.%03d\t" % divmod(d, 1000) if timed else "", " ".join(s),
                                        " ".join(o), "\tassertion violated" if r else "")
                   for n, d, s, o, r in trace)
