#!/usr/bin/env python3
"""Instructions and instruction-cache misses per key, the editor against dte and ne.

Each editor is started under callgrind with its cache model
(`valgrind --tool=callgrind --cache-sim=yes`) on the keystroke benchmark's
CR LF file in an 80 x 25 pseudo-terminal. One key is pressed 10 times, the
counts are zeroed (`callgrind_control -z`), the key is pressed --presses
times, --gap seconds apart, and the counts are dumped. Printed for each: the
instructions per key in user space (the editor and its libraries, not the
kernel) and the first-level instruction-cache misses per key (32 KB, 8-way,
64-byte lines): how much code a key fetches that the key before it had not
left in the cache. The counts include the editors' own timers while the keys
come (Tandrix Editor's cursor blink), which run slower under valgrind.

    key_instructions.py [--tandrix PATH] [--size MB] [--key typed|Down|PgDn] [--presses 100]
                        [--editors tandrix,dte,ne]
"""

import argparse
import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keystroke_latency as kl  # noqa: E402


def counts(dump):
    """Instructions and I1 misses in a callgrind dump (its "summary:" line)."""
    events = []
    for line in open(dump):
        if line.startswith("events:"):
            events = line.split()[1:]
        elif line.startswith("summary:"):
            values = [int(v) for v in line.split()[1:]]
            named = dict(zip(events, values))
            return named.get("Ir", 0), named.get("I1mr", 0)
    return 0, 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kl.add_one_file_arguments(ap)
    kl.add_one_key_arguments(ap, presses=100, gap=0.05)
    ap.add_argument("--editors", default="tandrix,dte,ne")
    args = ap.parse_args()
    if not kl.ensure_installed("valgrind") or not kl.ensure_installed("callgrind_control", "valgrind"):
        sys.exit("valgrind is not installed (Debian package valgrind)")
    path, table, env = kl.one_file_editors(args)
    wanted = args.editors.split(",")
    out_dir = os.path.join(args.workdir, "callgrind")
    os.makedirs(out_dir, exist_ok=True)
    print(f"{args.key}, {args.size} MB, {args.presses} presses")
    print("| | instructions per key | I1 misses per key |")
    print("|---|---|---|")
    for name, argv, marker, setup in table:
        if name not in wanted:
            continue
        for old in glob.glob(os.path.join(out_dir, name + ".*")):
            os.remove(old)
        cmd = ["valgrind", "--tool=callgrind", "--cache-sim=yes",
               f"--callgrind-out-file={os.path.join(out_dir, name)}.%p"] + argv(path)
        s, _ = kl.start(cmd, marker(path), setup, env, args.workdir)
        try:
            for _ in range(10):
                s.key(kl.ONE_KEYS[args.key], quiet=args.gap)
            subprocess.run(["callgrind_control", "-z", str(s.pid)], capture_output=True)
            for _ in range(args.presses):
                s.key(kl.ONE_KEYS[args.key], quiet=args.gap)
            subprocess.run(["callgrind_control", "-d", str(s.pid)], capture_output=True)
            time.sleep(0.5)
        finally:
            s.close()
        dumps = glob.glob(os.path.join(out_dir, name + ".*.1"))
        if not dumps:
            print(f"| {name} | (no dump) | |")
            continue
        ir, i1 = counts(dumps[0])
        print(f"| {name} | {ir / args.presses:,.0f} | {i1 / args.presses:,.0f} |")


if __name__ == "__main__":
    main()
