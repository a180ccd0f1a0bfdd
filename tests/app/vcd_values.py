#!/usr/bin/env python3
"""A small reader of Value Change Dumps, for the tests: checks the file's
structure and prints, for each time, every variable's value by name:
    #T name=V name=V ...
    vcd_values.py FILE
"""
import sys


def main():
    names, values, out = {}, {}, []
    time = None
    in_definitions = True
    with open(sys.argv[1]) as f:
        tokens = f.read().split()
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if in_definitions:
            if t == "$var":
                kind, width, ident, name, end = tokens[i + 1:i + 6]
                assert kind == "wire" and width == "1" and end == "$end", tokens[i:i + 6]
                assert ident not in names, f"identifier {ident} declared twice"
                names[ident] = name
                i += 6
                continue
            if t == "$enddefinitions":
                in_definitions = False
            i += 1
            continue
        if t.startswith("#"):
            if time is not None:
                out.append((time, dict(values)))
            new = int(t[1:])
            assert time is None or new > time, f"time {new} after {time}"
            time = new
        elif t in ("$dumpvars", "$end"):
            pass
        else:
            assert t[0] in "01" and t[1:] in names, f"bad value change {t}"
            values[names[t[1:]]] = t[0]
        i += 1
    if time is not None:
        out.append((time, dict(values)))
    for time, vals in out:
        print(f"#{time} " + " ".join(f"{n}={vals.get(n, 'x')}" for n in names.values()))


if __name__ == "__main__":
    main()
