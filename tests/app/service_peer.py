#!/usr/bin/env python3
"""A supervising peer for the simulator's service protocol, run against the
toggle example (event input "a", output "lamp"). It prints the port it
listens on, waits for the simulator, wires lamp and a by name, drives
reactions with "go", checks every line lamp receives, checks that five
messages without "go" cause one reaction, then closes everything and prints
"done", or "FAIL ..." at the first surprise. It sends a line only after the
simulator's reply or output for the previous one.

    service_peer.py REACTIONS
"""
import socket
import sys

TIMEOUT = 10
OK = b"ok\n" + b"\0" * 78


def read_exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            break
        data += chunk
    return data


def expect(conn, text, what):
    got = read_exactly(conn, len(text))
    if got != text:
        raise AssertionError(f"{what}: got {got!r}, expected {text!r}")


def quiet(conn):
    conn.settimeout(0.3)
    try:
        return conn.recv(100) == b"" and False
    except socket.timeout:
        return True
    finally:
        conn.settimeout(TIMEOUT)


def accept(listener):
    conn, _ = listener.accept()
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    conn.settimeout(TIMEOUT)
    return conn


def run(listener, reactions):
    service = accept(listener)
    # The first message wires lamp; the simulator's initial reaction follows in
    # the same turn, so lamp hears its initial line twice.
    service.sendall(b"connectout lamp\n")
    lamp = accept(listener)
    expect(lamp, b"initial_reset\n", "lamp's opening line")
    expect(service, OK, "reply to connectout lamp")
    expect(lamp, b"initial_reset\n", "lamp's line from the initial reaction")
    service.sendall(b"connectin a\n")
    a = accept(listener)
    expect(service, OK, "reply to connectin a")
    a.sendall(b"reset\n")
    lamp_on = False
    for r in range(1, reactions + 1):
        service.sendall(b"connectin a\n")  # already wired: answered "ok", changes nothing
        expect(service, OK, f"reply before reaction {r}")
        a.sendall(b"set\n")
        service.sendall(b"go\n")
        lamp_on = not lamp_on  # every a toggles the chart, and lamp with it
        expect(lamp, b"set\n" if lamp_on else b"reset\n", f"lamp at reaction {r}")
    # Five messages without "go": the first four read a, the fifth reacts alone.
    for k in range(1, 6):
        service.sendall(b"connectin a\n")
        expect(service, OK, f"reply to message {k} without go")
        if k < 5:
            a.sendall(b"set\n" if k == 4 else b"reset\n")
            if not quiet(lamp):
                raise AssertionError(f"lamp changed after message {k} without go")
    lamp_on = not lamp_on
    expect(lamp, b"set\n" if lamp_on else b"reset\n", "lamp after five messages without go")
    for conn in (a, lamp, service):
        conn.close()


def main():
    reactions = int(sys.argv[1])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    listener.settimeout(TIMEOUT)
    print("port", listener.getsockname()[1], flush=True)
    try:
        run(listener, reactions)
        print("done", flush=True)
    except (AssertionError, OSError) as e:
        print("FAIL", e, flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
