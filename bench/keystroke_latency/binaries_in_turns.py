#!/usr/bin/env python3
"""Two builds of Tandrix Editor beside dte and ne, one key pressed in turns.

A change that moves the CPU per key by a few microseconds is lost between
two runs on a shared machine; within one run it shows. Each binary and the
two peers are started on the same CR LF file in an 80 x 25 pseudo-terminal,
and one key is pressed --presses times in each, round after round, the
order rotating, each press waiting --gap seconds of quiet for the editor's
output. Printed for each: the CPU time per key (all threads, from
/proc/PID/task/*/schedstat), the wake-ups per key (voluntary context
switches) and the bytes written per key; then, since a busy spell of the
machine lands on whichever editor was running, the median over the rounds of
each one's CPU per key against the other build's and dte's in the same round.
dte and ne are installed with apt-get when missing (as root).

    binaries_in_turns.py --tandrix NEW --before OLD [--size MB] [--key typed|Down|PgDn]
                         [--rounds 12] [--presses 40] [--gap 0.03] [--cpu N]
"""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keystroke_latency as kl  # noqa: E402
from idle_writes import wakeups  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kl.add_one_file_arguments(ap)
    ap.add_argument("--before", required=True, help="the other build of the editor")
    kl.add_one_key_arguments(ap, presses=40, gap=0.03)
    ap.add_argument("--rounds", type=int, default=12)
    kl.add_cpu_argument(ap)
    args = ap.parse_args()
    kl.pin_to_cpu(args.cpu)
    path, table, env = kl.one_file_editors(args)
    sessions = []
    for name, argv, marker, setup in table:
        if name == "tandrix":
            for label, binary in (("tandrix", args.tandrix), ("before", args.before)):
                s, _ = kl.start([os.path.abspath(binary)] + argv(path)[1:], marker(path), setup, env, args.workdir)
                sessions.append((label, s))
        elif name in ("dte", "ne"):
            # Installed when missing, as the other keystroke tools do; left out
            # (and said so) where that cannot be done.
            if not kl.ensure_installed(name):
                print(f"{name} is not installed and cannot be: left out", file=sys.stderr)
                continue
            s, _ = kl.start(argv(path), marker(path), setup, env, args.workdir)
            sessions.append((name, s))
    try:
        per_round, written, woken = kl.press_in_turns(sessions, args.rounds, args.presses, kl.ONE_KEYS[args.key],
                                                      args.gap, wakeups)
    finally:
        for _, s in sessions:
            s.close()
    keys = args.rounds * args.presses
    print(f"{args.key}, {args.size} MB, {args.rounds} rounds of {args.presses} presses, {args.gap * 1000:.0f} ms apart")
    print("| | CPU per key, µs | wake-ups per key | bytes per key |")
    print("|---|---|---|---|")
    for label, cpu in per_round.items():
        print(f"| {label} | {statistics.mean(cpu) / 1000:.1f} | {woken[label] / keys:.2f} | {written[label] / keys:.0f} |")
    print()
    against = [name for name in ("before", "dte") if name in per_round]
    print("| median of the rounds | " + " | ".join(f"/ {name}" for name in against) + " |")
    print("|---|" + "---|" * len(against))
    for label, cpu in per_round.items():
        ratios = [kl.median_ratio(cpu, per_round[name]) for name in against]
        print(f"| {label} | " + " | ".join(f"{r:.3f}" for r in ratios) + " |")


if __name__ == "__main__":
    main()
