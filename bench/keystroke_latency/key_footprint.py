#!/usr/bin/env python3
"""The memory one key runs through: code and data, in cache lines and pages.

A key that comes after a wait (the user's pause, the terminal drawing the
last frame) finds little of the editor left in the processor's caches, so
what it costs is set less by its instructions than by how many distinct
64-byte lines of code and data it has to fetch again. This counts them.

Each editor is started under valgrind's lackey tool, which logs every
instruction and every load and store (`--trace-mem=yes`), on a small CR LF
file (the load is logged too) in an 80 x 25 pseudo-terminal. The key is
pressed a few times; then, --presses times, the log's length is noted, the
key pressed and the log's length noted again, and what the key logged in
between is counted: the instructions, the distinct code lines and pages,
the loads and stores and the distinct data lines and pages (user space,
the libraries included). Printed: the median over the presses. Unlike the
timings, the counts do not depend on how busy the machine is.

    key_footprint.py [--tandrix PATH] [--key typed|Down|PgDn] [--presses 5]
                     [--editors tandrix,dte,ne] [--kb 200]
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keystroke_latency as kl  # noqa: E402


def count(log, start, end):
    """Instructions, code lines, code pages, data accesses, data lines and
    data pages in the lackey log between two offsets (whole lines only)."""
    with open(log, "rb") as f:
        f.seek(start)
        lines = f.read(end - start).split(b"\n")[1:-1]
    code, code_pages, data, data_pages = set(), set(), set(), set()
    instructions = accesses = 0
    for line in lines:
        if line.startswith(b"I  "):
            a = int(line[3:].split(b",", 1)[0], 16)
            code.add(a >> 6)
            code_pages.add(a >> 12)
            instructions += 1
        elif line[:1] == b" " and line[1:2] in (b"L", b"S", b"M"):
            a = int(line[3:].split(b",", 1)[0], 16)
            data.add(a >> 6)
            data_pages.add(a >> 12)
            accesses += 1
    return instructions, len(code), len(code_pages), accesses, len(data), len(data_pages)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kl.add_binary_arguments(ap)
    ap.add_argument("--kb", type=int, default=200, help="file size in KB (10^3 bytes)")
    kl.add_one_key_arguments(ap, presses=5, gap=0.1)
    ap.add_argument("--editors", default="tandrix,dte,ne")
    args = ap.parse_args()
    if not kl.ensure_installed("valgrind"):
        sys.exit("valgrind is not installed (Debian package valgrind)")
    path, table, env = kl.one_file_editors(args, f"text{args.kb}kb.txt", args.kb * 1000)
    key = kl.ONE_KEYS[args.key]
    print(f"{args.key}, {args.kb} KB, median of {args.presses} presses")
    print("| | instructions | code lines | code pages | loads and stores | data lines | data pages |")
    print("|---|---|---|---|---|---|---|")
    for name, argv, marker, setup in table:
        if name not in args.editors.split(","):
            continue
        if name != "tandrix" and not kl.ensure_installed(name):
            print(f"| {name} | (not installed) | | | | | |")
            continue
        log = os.path.join(args.workdir, f"lackey-{name}.log")
        cmd = ["valgrind", "--tool=lackey", "--trace-mem=yes", f"--log-file={log}"] + argv(path)
        s, _ = kl.start(cmd, marker(path), setup, env, args.workdir)
        spans = []
        try:
            # The quiet period is short: under valgrind the blink's steps come
            # more often than a longer one would let pass.
            for _ in range(5):
                s.key(key, quiet=args.gap)
            for _ in range(args.presses):
                time.sleep(args.gap)
                before = os.path.getsize(log)
                s.key(key, quiet=args.gap)
                time.sleep(args.gap)
                spans.append((before, os.path.getsize(log)))
        finally:
            s.close()
        rows = [count(log, a, b) for a, b in spans]
        os.remove(log)
        cells = [f"{statistics.median(r[i] for r in rows):,.0f}" for i in range(6)]
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
