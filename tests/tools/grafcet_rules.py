"""A second, deliberately naive reading of a chart's behaviour, to check
tq5-compile against: the chart is read straight from its .gt text, its
expressions are evaluated by a small recursive-descent evaluator, and one
reaction follows the evolution rules literally, with sets of steps instead
of BDDs. It also plays a stimuli file the way tq5-run does (events last one
reaction, levels until changed, `init` lines, refused reactions), so that
its trace can be laid beside tq5-run's."""

import re
from dataclasses import dataclass, field

INITIAL_KINDS = {"IS:", "EIS:", "SEIS:"}
STEP_KINDS = INITIAL_KINDS | {"NS:", "MS:", "BMS:", "EMS:", "ES:", "SES:"}


class ChartError(Exception):
    pass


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
    factor := ( sum ) | not factor | name | 0 | 1."""

    def __init__(self, text, names):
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
        if isinstance(tok, tuple) and tok[1] in names:
            return tok
        raise ChartError("unknown name or token %r in %r" % (tok, self.text))

    def value(self, env):
        return evaluate(self.tree, env)


def evaluate(node, env):
    op = node[0]
    if op == "name":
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
    Outputs: N actions while the step is active after the reaction (and the
    condition holds), P actions only when it has just become active."""

    def __init__(self, chart):
        self.chart = chart
        self.position = {s.number: i for i, s in enumerate(chart.steps)}
        names = {n for n, _ in chart.inputs} | {"X" + s.number for s in chart.steps}
        self.receptivities = [Expression(t.receptivity, names) for t in chart.transitions]
        self.conditions = [[(o, q, Expression(c, names) if c.strip(" \t") else None)
                            for o, q, c in s.actions] for s in chart.steps]
        inputs = {n for n, _ in chart.inputs}
        self.assertion = [Expression(a, inputs) for a in chart.assertions]

    def initial(self):
        return {i for i, s in enumerate(self.chart.steps) if s.initial}

    def assertion_holds(self, values):
        return all(a.value(values) for a in self.assertion)

    def react(self, active, values):
        env = dict(values)
        for i, s in enumerate(self.chart.steps):
            env["X" + s.number] = i in active
        left, entered = set(), set()
        for t, r in zip(self.chart.transitions, self.receptivities):
            if all(s in active for s in t.before) and r.value(env):
                left.update(t.before)
                entered.update(t.after)
        after = (active - left) | entered
        on = set()
        for i, actions in enumerate(self.conditions):
            for o, q, cond in actions:
                if i in after and (q == "N" or i not in active) and (cond is None or cond.value(env)):
                    on.add(o)
        return after, on


def play(chart, lines):
    """tq5-run's trace of `lines`, one (reaction, steps, outputs, refused)
    per reaction, reaction 0 being the initial one with every input at 0."""
    rules = Rules(chart)
    kinds = dict(chart.inputs)
    levels = {n: False for n in kinds}
    shown = ([], [])
    active = rules.initial()
    trace = []

    def reaction(number, init, events):
        nonlocal active, shown
        values = {n: (n in events) if kinds[n] == "event" else levels[n] for n in kinds}
        if init:  # refused, an initialisation shows the initial steps; its outputs are unknown
            active = rules.initial()
            shown = ([chart.steps[i].number for i in sorted(active)], [])
        refused = not rules.assertion_holds(values)
        if not refused:
            active, on = rules.react(active, values)
            shown = ([chart.steps[i].number for i in sorted(active)],
                     sorted(chart.outputs[o] for o in on))  # tq5-run's order: by name
        trace.append((number, shown[0], shown[1], refused))

    reaction(0, True, set())
    for number, line in enumerate(lines, 1):
        words = line.split("#", 1)[0].split()
        events = set()
        for w in words:
            if w == "init":
                continue
            name = w[1:] if w.startswith("!") else w
            if kinds.get(name) == "event":
                events.add(name)
            else:
                levels[name] = not w.startswith("!")
        reaction(number, "init" in words, events)
    return trace


def trace_text(trace):
    return "".join("%d\t%s\t%s%s\n" % (n, " ".join(s), " ".join(o), "\tassertion violated" if r else "")
                   for n, s, o, r in trace)
