#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs every host example on the same calls and requires the same grids from all of them.

usage: same_grids.py --host=NAME COMMAND... [--host=NAME COMMAND...]...
Each COMMAND takes MESSAGE ENCODATION SIZE TILDE and prints the grid or fails on no fit.
"""
import subprocess
import sys

# (message, encodation, size, tilde): every encodation, sizes that give way, tilde on and off.
CALLS = [
    ("123456", 0, 0, 0),
    ("Hello, World", 0, 0, 0),
    ("DATA MATRIX 2024", 2, 0, 0),
    ("data matrix text", 3, 0, 0),
    ("Base256 bytes", 4, 0, 0),
    ("ABCDEFGHIJKLMNOP", 1, 1, 0),
    ("A", 0, 30, 0),
    ("~1ABC~d065", 0, 0, -1),
    ("~1ABC~d065", 0, 0, 1),
    ("0123456789" * 40, 0, 0, 0),
    ("A" * 1600, 1, 0, 0),
]
# Characters beyond ASCII reach the library as Latin-1 bytes only through hosts that convert
# them (Python, C#); a C program passes its argument's bytes (UTF-8 here) as they are.
LATIN1_CALLS = [("Grüße aus Köln", 0, 0, 0), ("ÀÉÎÕÜ àéîõü", 4, 0, 0)]
LATIN1_HOSTS = {"python", "csharp"}


def parse_hosts(argv):
    hosts = {}
    name = None
    for arg in argv:
        if arg.startswith("--host="):
            name = arg[len("--host="):]
            hosts[name] = []
        elif name is None:
            sys.exit(__doc__)
        else:
            hosts[name].append(arg)
    return hosts


def run(command, call):
    message, encodation, size, tilde = call
    result = subprocess.run(command + [message, str(encodation), str(size), str(tilde)],
                            capture_output=True, timeout=60)
    return result.returncode, result.stdout.replace(b"\r\n", b"\n")


def main():
    hosts = parse_hosts(sys.argv[1:])
    if len(hosts) < 2:
        sys.exit("need at least two hosts to compare")
    failures = 0
    for call in CALLS + LATIN1_CALLS:
        names = [n for n in hosts if call in CALLS or n in LATIN1_HOSTS]
        outcomes = {name: run(hosts[name], call) for name in names}
        if len(set(outcomes.values())) != 1:
            failures += 1
            print("different outcomes for %r:" % (call,))
            for name, (code, out) in outcomes.items():
                print("  %s: exit %d\n%s" % (name, code, out.decode("latin-1")))
    print("%d passed, %d failed" % (len(CALLS + LATIN1_CALLS) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
