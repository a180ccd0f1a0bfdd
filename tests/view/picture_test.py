#!/usr/bin/env python3
"""view-chart --svg and --png, run with no display: every example at three
scales, its SVG read back (one group per step, action, transition and
sub-link, every text present, nothing outside the sheet), its PNG read by
ImageMagick at the SVG's size, with the steps' fills where the chart puts
the steps; and the SVG's lines and rectangles, set pixel by pixel, are the
PNG's pixels everywhere but under its texts."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

VIEW_CHART, EXAMPLES = sys.argv[1], sys.argv[2]
SVG = "{http://www.w3.org/2000/svg}"
NO_DISPLAY = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def section(text, start, end):
    return text[text.index(start) + len(start):text.index(end)]


def read_chart(path):
    """What the .gt holds, read independently of the program."""
    text = open(path).read()
    outputs = re.findall(r'"([^"]*)"\s*:\s*\w+', section(text, "Output:", "EndOutput:"))
    steps, actions = [], []
    for m in re.finditer(r'^\s*[A-Z]+:\s*(\S+)\s+(-?\d+)\s+(-?\d+)(.*)$', section(text, "Step:", "EndStep:"), re.M):
        steps.append((m.group(1), int(m.group(2)), int(m.group(3))))
        actions += re.findall(r'(\d+) "([^"]*)" : "([^"]*)"', m.group(4))
    transitions = re.findall(r'^\s*(\d+)\s+-?\d+\s+-?\d+ .*?: "(.*)",?\s*$', section(text, "Transition:", "EndTransition:"),
                             re.M)
    sublinks = len(re.findall(r"(?<!End)Line:", section(text, "Link:", "EndLinkTable:")))
    return {"outputs": outputs, "steps": steps, "actions": actions, "transitions": transitions, "sublinks": sublinks}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG")
    return struct.unpack(">II", head[16:24])


def pixel(path, x, y):
    out = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"], capture_output=True,
                         text=True).stdout
    m = re.search(r"#([0-9A-Fa-f]{6})", out)
    return m.group(1).lower() if m else None


def coordinates(root):
    for e in root.iter():
        for name in ("x", "y", "x1", "y1", "x2", "y2"):
            if name in e.attrib:
                yield name[0], float(e.attrib[name])


def check_picture(name, scale, work):
    gt = os.path.join(work, name + ".gt")
    chart = read_chart(gt)
    red = 0
    svg, png = os.path.join(work, f"{name}{scale}.svg"), os.path.join(work, f"{name}{scale}.png")
    run = subprocess.run([VIEW_CHART, gt, str(scale), "--red", str(red), "--svg", svg, "--png", png], env=NO_DISPLAY,
                         capture_output=True, text=True, timeout=60)
    where = f"{name} at {scale}"
    check(run.returncode == 0, f"{where}: status {run.returncode}: {run.stderr}")
    if run.returncode != 0:
        return
    root = ET.parse(svg).getroot()
    groups = {}
    for g in root.iter(SVG + "g"):
        groups.setdefault(g.get("class"), []).append(g)
    expected = {"step": len(chart["steps"]), "transition": len(chart["transitions"]), "action": len(chart["actions"]),
                "link": chart["sublinks"]}
    for kind, count in expected.items():
        check(len(groups.get(kind, [])) == count, f"{where}: {len(groups.get(kind, []))} {kind} groups, {count} expected")
    texts = {t.text for t in root.iter(SVG + "text")}
    wanted = {s[0] for s in chart["steps"]}
    wanted |= {f"({n})" for n, _ in chart["transitions"]} | {r for _, r in chart["transitions"] if r}
    wanted |= {chart["outputs"][int(o)] for o, _, _ in chart["actions"]} | {q for _, q, _ in chart["actions"]}
    wanted |= {c for _, _, c in chart["actions"] if c != "1"}
    check(not wanted - texts, f"{where}: texts missing from the SVG: {sorted(wanted - texts)}")
    width, height = int(root.get("width")), int(root.get("height"))
    outside = [(axis, v) for axis, v in coordinates(root) if v < 0 or v > (width if axis == "x" else height)]
    check(not outside, f"{where}: drawn outside the {width}x{height} sheet: {outside[:3]}")
    fills = [g.find(SVG + "rect").get("fill") for g in groups.get("step", [])]
    check(fills[:1] == ["#ff0000"] and set(fills[1:]) <= {"#ffffff"}, f"{where}: step fills {fills}")
    check(png_size(png) == (width, height), f"{where}: PNG {png_size(png)}, SVG {width}x{height}")
    identified = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, text=True).stdout
    check(identified == f"{width} {height}", f"{where}: identify says {identified!r}")
    # Inside each step's square, next to its top-left corner: the fill.
    for k, (step, x, y) in enumerate(chart["steps"][:3]):
        got = pixel(png, x * scale - scale // 2 + 1, y * scale - scale // 2 + 1)
        check(got == ("ff0000" if k == red else "ffffff"), f"{where}: step {step} filled {got} in the PNG")


def svg_pixels(root, width, height):
    """The SVG's shapes as the window sets pixels (one-pixel lines through
    pixel centres, both ends included), and the boxes its texts may cover."""
    img = [[None] * width for _ in range(height)]

    def put(x, y, c):
        if 0 <= x < width and 0 <= y < height:
            img[y][x] = c

    def line(xa, ya, xb, yb, c):
        dx, dy, sx, sy = abs(xb - xa), -abs(yb - ya), 1 if xa < xb else -1, 1 if ya < yb else -1
        err = dx + dy
        while True:
            put(xa, ya, c)
            if (xa, ya) == (xb, yb):
                return
            e2 = 2 * err
            if e2 >= dy:
                err, xa = err + dy, xa + sx
            if e2 <= dx:
                err, ya = err + dx, ya + sy

    texts = []
    for e in root.iter():
        kind, a = e.tag[len(SVG):], e.attrib
        if kind == "line":
            line(*(int(float(a[k])) for k in ("x1", "y1", "x2", "y2")), a["stroke"])
        elif kind == "rect" and a["fill"] == "none":
            x, y, r, b = int(float(a["x"])), int(float(a["y"])), int(float(a["x"]) + float(a["width"])), int(
                float(a["y"]) + float(a["height"]))
            for xa, ya, xb, yb in ((x, y, r, y), (x, b, r, b), (x, y, x, b), (r, y, r, b)):
                line(xa, ya, xb, yb, a["stroke"])
        elif kind == "rect":
            x, y, w, h = (int(a[k]) for k in ("x", "y", "width", "height"))
            for yy in range(max(y, 0), min(y + h, height)):
                img[yy][max(x, 0):min(x + w, width)] = [a["fill"]] * (min(x + w, width) - max(x, 0))
        elif kind == "text":
            size, x, y = int(a["font-size"]), int(a["x"]), int(a["y"])
            wide = len(e.text) * size
            left = {"start": x, "middle": x - wide // 2, "end": x - wide}[a["text-anchor"]]
            texts.append((left - 2, y - size - 2, left + wide + 2, y + size // 2 + 2))
    return img, texts


def check_same_shapes(name, scale, work):
    svg, png = os.path.join(work, f"{name}{scale}.svg"), os.path.join(work, f"{name}{scale}.png")
    root = ET.parse(svg).getroot()
    width, height = int(root.get("width")), int(root.get("height"))
    img, texts = svg_pixels(root, width, height)
    raw = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True).stdout
    check(len(raw) == 3 * width * height, f"{name} at {scale}: PNG pixels unreadable")
    differ = 0
    for y in range(height):
        for x in range(width):
            want = img[y][x]
            got = "#%02x%02x%02x" % tuple(raw[3 * (y * width + x):3 * (y * width + x) + 3])
            if got != want and not any(l <= x <= r and t <= y <= b for l, t, r, b in texts):
                differ += 1
    check(differ == 0, f"{name} at {scale}: {differ} pixels of the PNG are not the SVG's shapes")


def check_markup(work):
    """Texts holding XML's markup characters are written escaped."""
    gt = os.path.join(work, "markup.gt")
    chart = open(os.path.join(work, "sorting.gt")).read()
    open(gt, "w").write(chart.replace('"part and (big or not small)"', '"part < big & small"'))
    svg = os.path.join(work, "markup.svg")
    run = subprocess.run([VIEW_CHART, gt, "--svg", svg], env=NO_DISPLAY, capture_output=True, text=True)
    check(run.returncode == 0, f"markup: status {run.returncode}: {run.stderr}")
    if run.returncode == 0:
        texts = {t.text for t in ET.parse(svg).getroot().iter(SVG + "text")}
        check("part < big & small" in texts, "markup: the receptivity is not read back from the SVG")


def check_failures(work):
    gt = os.path.join(work, "toggle.gt")
    run = subprocess.run([VIEW_CHART, gt, "--svg", os.path.join(work, "no", "such", "dir.svg")], env=NO_DISPLAY,
                         capture_output=True, text=True)
    check(run.returncode == 1 and "cannot write" in run.stderr, f"unwritable SVG: {run.returncode} {run.stderr!r}")
    run = subprocess.run([VIEW_CHART, gt, "--png"], env=NO_DISPLAY, capture_output=True, text=True)
    check(run.returncode == 2 and "usage" in run.stderr, f"--png without a file: {run.returncode} {run.stderr!r}")
    run = subprocess.run([VIEW_CHART, "-h"], env=NO_DISPLAY, capture_output=True, text=True)
    check(run.returncode == 0 and "--svg" in run.stdout and "--png" in run.stdout, f"-h: {run.stdout!r}")


def main():
    work = tempfile.mkdtemp()
    try:
        names = sorted(f[:-3] for f in os.listdir(EXAMPLES) if f.endswith(".gt"))
        for name in names:
            shutil.copy(os.path.join(EXAMPLES, name + ".gt"), work)
        for name in names:
            for scale in (20, 30, 50):
                check_picture(name, scale, work)
        for name in ("sorting", "crossing", "parallel"):
            check_same_shapes(name, 30, work)
        check_markup(work)
        check_failures(work)
    finally:
        shutil.rmtree(work)
    for f in failures:
        print(f)
    checked = 3 * len(names) + 3 + 2
    print(f"{checked - len({f.split(':')[0] for f in failures})} passed, {len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
