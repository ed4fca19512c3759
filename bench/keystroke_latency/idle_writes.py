#!/usr/bin/env python3
"""What an idle editor costs: CPU time, bytes written and wake-ups a second.

Each editor (Tandrix Editor, nano, vim, dte, ne, as in keystroke_latency.py)
is started on the same CR LF file in an 80 x 25 pseudo-terminal, left alone
for a moment, then watched for --seconds: its CPU time (all threads, from
/proc/PID/task/*/schedstat), the bytes it writes to the terminal, and its
voluntary context switches (each one a wait that ended, that is a wake-up).

    idle_writes.py [--tandrix PATH] [--size MB] [--seconds 10]
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keystroke_latency as kl  # noqa: E402


def wakeups(pid):
    total = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                total += int(line.split()[1])
    return total


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kl.add_one_file_arguments(ap)
    ap.add_argument("--seconds", type=float, default=10.0)
    args = ap.parse_args()
    path, table, env = kl.one_file_editors(args)
    print("| editor | CPU, ms a second | bytes written a second | wake-ups a second |")
    print("|---|---|---|---|")
    for name, argv, marker, setup in table:
        if name != "tandrix" and not kl.ensure_installed(name):
            continue
        s, _ = kl.start(argv(path), marker(path), setup, env, args.workdir)
        try:
            time.sleep(0.5)
            s.read_until_quiet(0.01, 0.1)
            cpu0, out0, wake0 = s.cpu_ns(), len(s.output), wakeups(s.pid)
            end = time.monotonic() + args.seconds
            while time.monotonic() < end:
                # a blinking editor is never quiet for long: read in short turns
                s.read_until_quiet(0.05, 1.0, first_timeout=1.0)
            cpu1, out1, wake1 = s.cpu_ns(), len(s.output), wakeups(s.pid)
        finally:
            s.close()
        print(f"| {name} | {(cpu1 - cpu0) / 1e6 / args.seconds:.3f} | {(out1 - out0) / args.seconds:.1f} | "
              f"{(wake1 - wake0) / args.seconds:.1f} |", flush=True)


if __name__ == "__main__":
    main()
