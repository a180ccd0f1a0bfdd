#!/usr/bin/python3
"""Checks the lines of charts (.gt) as the view draws them, from the files alone.

    line_check.py CHART.gt...

A line of one link must not meet a line of another (cross it, touch it at
a point, or run along it) unless both links join a common step or
transition, and no line may pass through a step's square or a transition's
bar that it does not join. A chart whose graph is not planar cannot be drawn
without crossings (lines enter an element from above and leave it below, so
each step and transition is two vertices, its top and its bottom, and each
FR/TO pair an edge): there a crossing of a horizontal and a vertical line,
inside both, at least half a grid unit from the points where either link's
parts meet and off its double junction bar, is
allowed and counted. Each fault is one line naming the elements; each chart
ends with a summary line. Exit status: 0 without faults, 1 with some, 2 when
a chart cannot be read.
"""

import re
import sys
from fractions import Fraction
from itertools import combinations

import networkx

CELL = 20  # link units per grid unit
HALF = CELL // 2  # the view stops a line into a step at the square's edge
BUCKET = 100  # link units per side of the spatial index's squares

TOKEN = re.compile(r'"[^"]*"|[A-Za-z]+:|[0-9]+|[A-Za-z0-9_]+|[:,()\[\]]')


class ChartError(Exception):
    pass


class Tokens:
    def __init__(self, text):
        self.words = TOKEN.findall(text)
        self.at = 0

    def peek(self):
        return self.words[self.at] if self.at < len(self.words) else None

    def take(self, expected=None):
        word = self.peek()
        if word is None or (expected is not None and word != expected):
            raise ChartError("expected %s, found %s" % (expected or "a word", word or "the end"))
        self.at += 1
        return word

    def number(self):
        word = self.take()
        if not word.isdigit():
            raise ChartError("expected a number, found " + word)
        return int(word)

    def skip_to(self, word):
        while self.take() != word:
            pass


class Chart:
    def __init__(self):
        self.steps = []  # (number, x, y) by position
        self.transitions = []  # (number, x, y, from positions, to positions)
        self.links = []  # Link


class Link:
    def __init__(self, kind, parts):
        self.kind = kind  # "Conv:" or "Div:"
        self.parts = parts  # ("S" or "T", position, [x1, y1, x2, y2, ...])
        self.joins = {(p[0], p[1]) for p in parts}


STEP_KINDS = {"IS:", "NS:", "MS:", "BMS:", "EMS:", "ES:", "EIS:", "SES:", "SEIS:"}


def position_list(t):
    positions = []
    if t.peek() in ("(", "["):
        t.take()
        while t.peek() not in (")", "]"):
            if t.peek() == ",":
                t.take()
            else:
                positions.append(t.number())
        t.take()
    return positions


def read_chart(text):
    t = Tokens(text)
    chart = Chart()
    t.skip_to("Step:")
    while t.peek() in STEP_KINDS:
        t.take()
        chart.steps.append((t.number(), t.number(), t.number()))
        if t.peek() == "Action:":
            t.skip_to("EndAction:")
    t.take("EndStep:")
    t.take("Transition:")
    while t.peek() != "EndTransition:":
        if t.peek() == ",":
            t.take()
            continue
        number, x, y = t.number(), t.number(), t.number()
        t.take("FR:")
        before = position_list(t)
        t.take("TO:")
        after = position_list(t)
        t.take(":")
        t.take()
        chart.transitions.append((number, x, y, before, after))
    t.take("EndTransition:")
    t.take("Link:")
    while t.peek() == "BeginLink:":
        t.take()
        kind = t.take()
        parts = []
        while t.peek() in ("IdentS:", "IdentT:"):
            which = "S" if t.take() == "IdentS:" else "T"
            position = t.number()
            t.take("Line:")
            coords = []
            while t.peek() != "EndLine:":
                coords.append(t.number())
            t.take()
            if len(coords) < 4 or len(coords) % 2:
                raise ChartError("a link's line needs pairs of coordinates, at least two points")
            parts.append((which, position, coords))
        t.take("EndLink:")
        chart.links.append(Link(kind, parts))
    t.take("EndLinkTable:")
    for link in chart.links:
        for which, position, _ in link.parts:
            table = chart.steps if which == "S" else chart.transitions
            if position >= len(table):
                raise ChartError("a link names %s position %d, which the chart lacks"
                                 % ("step" if which == "S" else "transition", position))
    return chart


def element_name(chart, element):
    which, position = element
    if which == "S":
        return "step %d" % chart.steps[position][0]
    return "transition %d" % chart.transitions[position][0]


def link_name(chart, index):
    link = chart.links[index]
    steps = sorted({chart.steps[p][0] for w, p, _ in link.parts if w == "S"})
    transitions = sorted({chart.transitions[p][0] for w, p, _ in link.parts if w == "T"})
    step_text = ("step " if len(steps) == 1 else "steps ") + ", ".join(map(str, steps))
    transition_text = ", ".join("transition %d" % n for n in transitions)
    if not steps or not transitions:
        return "link %d (%s)" % (index + 1, step_text if steps else transition_text)
    if link.kind == "Conv:":
        return "link %d (%s into %s)" % (index + 1, step_text, transition_text)
    return "link %d (%s into %s)" % (index + 1, transition_text, step_text)


# Drawn pieces: a segment ("seg", x1, y1, x2, y2) or a filled box
# ("box", left, top, right, bottom), in link units.

def truncate(a, b):
    """C's integer division, as the view divides."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def junction(link):
    """The junction bar as the view draws it at 20 pixels a grid unit, and its middle."""
    firsts = [coords[0] for _, _, coords in link.parts]
    low, high = min(firsts), max(firsts)
    y = 0
    for which, _, coords in link.parts:
        if which == "T":
            y = coords[1]
    x = truncate(low + high, 2)
    width = high - low
    left = truncate(x * CELL - truncate(width * CELL, 2), CELL)
    if len(link.parts) > 2:
        over, gap = HALF, Fraction(CELL, 8)
        return ("box", left - over, y - gap, left + width + over, y + gap)
    if width > 0:
        return ("seg", left, y, left + width, y)
    return None


def pieces_of(link):
    """Each drawn piece with the part it belongs to (None for the junction bar)."""
    pieces = []
    for part in link.parts:
        which, _, coords = part
        points = len(coords) // 2
        for i in range(1, points):
            xa, ya, xb, yb = coords[2 * i - 2:2 * i + 2]
            end_y = yb
            if i == points - 1 and which == "S":
                end_y += -HALF if ya < yb else HALF
            if (xa, ya) != (xb, end_y):
                pieces.append((("seg", xa, ya, xb, end_y), part))
    bar = junction(link)
    if bar:
        pieces.append((bar, None))
    return pieces


def junction_points(link):
    """Where a link's parts meet: a double bar, or the points where its parts
    leave a single line."""
    if len(link.parts) > 2:
        return [junction(link)]
    return [("box", coords[0], coords[1], coords[0], coords[1]) for _, _, coords in link.parts]


def step_square(step):
    _, x, y = step
    return ("box", x * CELL - HALF, y * CELL - HALF, x * CELL + HALF, y * CELL + HALF)


def transition_bar(transition):
    _, x, y, _, _ = transition
    return ("box", x * CELL - Fraction(CELL, 3), y * CELL - Fraction(CELL, 12),
            x * CELL + Fraction(CELL, 3), y * CELL + Fraction(CELL, 12))


def bounds(piece):
    _, a, b, c, d = piece
    return min(a, c), min(b, d), max(a, c), max(b, d)


def cross(ox, oy, ax, ay, bx, by):
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox)


def on_segment(seg, x, y):
    _, x1, y1, x2, y2 = seg
    return cross(x1, y1, x2, y2, x, y) == 0 and min(x1, x2) <= x <= max(x1, x2) and min(y1, y2) <= y <= max(y1, y2)


def segment_meeting(a, b):
    """None, or (kind, point or (from, to)) for two segments."""
    _, ax1, ay1, ax2, ay2 = a
    _, bx1, by1, bx2, by2 = b
    d1 = cross(bx1, by1, bx2, by2, ax1, ay1)
    d2 = cross(bx1, by1, bx2, by2, ax2, ay2)
    d3 = cross(ax1, ay1, ax2, ay2, bx1, by1)
    d4 = cross(ax1, ay1, ax2, ay2, bx2, by2)
    if d1 == 0 and d2 == 0:  # on one line
        ends = sorted(p for p in [(ax1, ay1), (ax2, ay2), (bx1, by1), (bx2, by2)]
                      if on_segment(a, *p) and on_segment(b, *p))
        if not ends:
            return None
        if ends[0] == ends[-1]:
            return ("touching", ends[0])
        return ("running along", (ends[0], ends[-1]))
    if (d1 > 0 and d2 > 0) or (d1 < 0 and d2 < 0) or (d3 > 0 and d4 > 0) or (d3 < 0 and d4 < 0):
        return None
    t = Fraction(d1, d1 - d2)
    point = (ax1 + t * (ax2 - ax1), ay1 + t * (ay2 - ay1))
    if 0 in (d1, d2, d3, d4):
        return ("touching", point)
    return ("crossing", point)


def clip(seg, box):
    """The part of a segment inside a closed box, as (t0, t1) along it, or None."""
    _, x1, y1, x2, y2 = seg
    _, left, top, right, bottom = box
    t0, t1 = Fraction(0), Fraction(1)
    for p, q in ((x1 - x2, x1 - left), (x2 - x1, right - x1), (y1 - y2, y1 - top), (y2 - y1, bottom - y1)):
        if p == 0:
            if q < 0:
                return None
            continue
        r = Fraction(q, 1) / p
        if p < 0:
            t0 = max(t0, r)
        else:
            t1 = min(t1, r)
        if t0 > t1:
            return None
    return t0, t1


def point_at(seg, t):
    _, x1, y1, x2, y2 = seg
    return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))


def meeting(a, b):
    if a[0] == "seg" and b[0] == "seg":
        return segment_meeting(a, b)
    if a[0] == "box" and b[0] == "box":
        _, l1, t1, r1, b1 = a
        _, l2, t2, r2, b2 = b
        left, top, right, bottom = max(l1, l2), max(t1, t2), min(r1, r2), min(b1, b2)
        if left > right or top > bottom:
            return None
        return ("touching" if (left, top) == (right, bottom) else "running along", ((left, top), (right, bottom)))
    seg, box = (a, b) if a[0] == "seg" else (b, a)
    inside = clip(seg, box)
    if inside is None:
        return None
    t0, t1 = inside
    if t0 == t1:
        return ("touching", point_at(seg, t0))
    if seg[2] == seg[4]:
        return ("running along", (point_at(seg, t0), point_at(seg, t1)))
    return ("crossing" if t0 > 0 and t1 < 1 else "touching", point_at(seg, (t0 + t1) / 2))


def through(seg, box):
    """Whether a drawn piece enters an element's square or bar."""
    if seg[0] == "box":
        return meeting(seg, box) is not None
    return clip(seg, box) is not None


def show(value):
    value = Fraction(value)
    return str(value.numerator) if value.denominator == 1 else "%.1f" % float(value)


def where(kind, place):
    if isinstance(place[0], tuple):
        (x1, y1), (x2, y2) = place
        return "from (%s, %s) to (%s, %s)" % (show(x1), show(y1), show(x2), show(y2))
    return "at (%s, %s)" % (show(place[0]), show(place[1]))


def buckets(bounding):
    left, top, right, bottom = bounding
    for i in range(int(left // BUCKET), int(right // BUCKET) + 1):
        for j in range(int(top // BUCKET), int(bottom // BUCKET) + 1):
            yield i, j


def planar(chart):
    """Lines enter a step or a transition from above and leave it below, so
    each element is two vertices, its top and its bottom, joined by itself."""
    graph = networkx.Graph()
    for s in range(len(chart.steps)):
        graph.add_edge(("S", s, "top"), ("S", s, "bottom"))
    for k, (_, _, _, before, after) in enumerate(chart.transitions):
        graph.add_edge(("T", k, "top"), ("T", k, "bottom"))
        for p in before:
            graph.add_edge(("S", p, "bottom"), ("T", k, "top"))
        for p in after:
            graph.add_edge(("T", k, "bottom"), ("S", p, "top"))
    return networkx.check_planarity(graph)[0]


def distance_to_box(point, box):
    _, left, top, right, bottom = box
    x, y = point
    dx = max(left - x, 0, x - right)
    dy = max(top - y, 0, y - bottom)
    return max(dx, dy)


def crossing_fault(a, b, point, bars):
    """None for a crossing of a horizontal and a vertical line away from both
    links' junctions; else what is wrong with it."""
    if a[0] != "seg" or b[0] != "seg":
        return "crossing at a junction"
    horizontal = [s for s in (a, b) if s[2] == s[4]]
    vertical = [s for s in (a, b) if s[1] == s[3]]
    if len(horizontal) != 1 or len(vertical) != 1:
        return "crossing not at a right angle"
    if any(distance_to_box(point, bar) < HALF for bar in bars):
        return "crossing at a junction"
    return None


def within(point, span):
    """Whether a point lies on the straight span between two points."""
    (x1, y1), (x2, y2) = span
    x, y = point
    return (cross(x1, y1, x2, y2, x, y) == 0 and min(x1, x2) <= x <= max(x1, x2)
            and min(y1, y2) <= y <= max(y1, y2))


def distinct(found):
    """One report per meeting of two links: a point where lines run along each
    other is no second meeting, nor is a point met twice (a bend)."""
    spans = [place for kind, place, _, _ in found if kind == "running along"]
    kept, places = [], set()
    for kind, place, a, b in found:
        if kind == "running along":
            key = tuple(sorted(place))
            if any(other != place and within(place[0], other) and within(place[1], other) for other in spans):
                continue
        else:
            key = place
            if any(within(place, span) for span in spans):
                continue
        if (kind, key) not in places:
            places.add((kind, key))
            kept.append((kind, place, a, b))
    return kept


def check(chart):
    """The faults, as lines, and the number of allowed crossings."""
    faults = []
    allowed = 0
    non_planar = not planar(chart)
    pieces = []  # (piece, link index, part)
    for index, link in enumerate(chart.links):
        for piece, part in pieces_of(link):
            pieces.append((piece, index, part))
    grid = {}
    for n, (piece, _, _) in enumerate(pieces):
        for cell in buckets(bounds(piece)):
            grid.setdefault(cell, []).append(n)
    seen = set()
    meetings = {}  # (link, link) -> [(kind, place, piece, piece)]
    for members in grid.values():
        for m, n in combinations(members, 2):
            (a, la, _), (b, lb, _) = pieces[m], pieces[n]
            if la == lb or (m, n) in seen:
                continue
            seen.add((m, n))
            if chart.links[la].joins & chart.links[lb].joins:
                continue
            met = meeting(a, b)
            if met is not None:
                meetings.setdefault((min(la, lb), max(la, lb)), []).append((met[0], met[1], a, b))
    for (first, second), found in sorted(meetings.items()):
        for kind, place, a, b in distinct(found):
            if kind == "crossing" and non_planar:
                bars = junction_points(chart.links[first]) + junction_points(chart.links[second])
                why = crossing_fault(a, b, place, bars)
                if why is None:
                    allowed += 1
                    continue
                kind = why
            faults.append("%s: %s and %s %s" % (kind, link_name(chart, first), link_name(chart, second),
                                                where(kind, place)))
    elements = [(("S", p), step_square(s)) for p, s in enumerate(chart.steps)]
    elements += [(("T", p), transition_bar(t)) for p, t in enumerate(chart.transitions)]
    element_grid = {}
    for e, (_, box) in enumerate(elements):
        for cell in buckets(bounds(box)):
            element_grid.setdefault(cell, []).append(e)
    crossed = set()
    for piece, index, part in pieces:
        # A part joins its own element; the junction bar, where the parts
        # meet, may reach any element of its link.
        own = {(part[0], part[1])} if part else chart.links[index].joins
        for cell in buckets(bounds(piece)):
            for e in element_grid.get(cell, []):
                element, box = elements[e]
                key = (element, index, piece)
                if element in own or key in crossed or not through(piece, box):
                    continue
                crossed.add(key)
                faults.append("through %s: %s, %s" % (element_name(chart, element), link_name(chart, index),
                                                       describe(piece)))
    return faults, allowed, non_planar


def loop_returns(chart):
    """Each line from a transition back up into a step, as (transition
    number, step number, whether it is a self-loop: the transition's only
    step before and after is that step, whether it goes up on the left: some
    point of it lies left of the step's centre)."""
    found = []
    for link in chart.links:
        transitions = [p for w, p, _ in link.parts if w == "T"]
        if link.kind != "Div:" or len(transitions) != 1:
            continue
        number, _, ty, before, after = chart.transitions[transitions[0]]
        for which, position, coords in link.parts:
            if which != "S" or chart.steps[position][2] > ty:
                continue
            step_number, sx, _ = chart.steps[position]
            found.append((number, step_number, before == after == [position], min(coords[0::2]) < sx * CELL))
    return found


def describe(piece):
    if piece[0] == "seg":
        _, x1, y1, x2, y2 = piece
        return "line (%s, %s) to (%s, %s)" % (show(x1), show(y1), show(x2), show(y2))
    _, left, top, right, bottom = piece
    return "junction bar (%s, %s) to (%s, %s)" % (show(left), show(top), show(right), show(bottom))


def main(paths):
    if not paths:
        sys.stderr.write("usage: line_check.py CHART.gt...\n")
        return 2
    status = 0
    for path in paths:
        try:
            with open(path, encoding="latin-1") as f:
                chart = read_chart(f.read())
        except (OSError, ChartError) as e:
            print("%s: cannot be read: %s" % (path, e))
            status = 2
            continue
        faults, allowed, non_planar = check(chart)
        for fault in faults:
            print("%s: %s" % (path, fault))
        print("%s: %d links, %s, %d faults, %d allowed crossings"
              % (path, len(chart.links), "not planar" if non_planar else "planar", len(faults), allowed))
        if faults and status == 0:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
