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
    totals = {label: [0, 0] for label, _ in sessions}  # wake-ups, bytes
    per_round = {label: [] for label, _ in sessions}  # ns per key in each round
    try:
        for r in range(args.rounds):
            turn = sessions[r % len(sessions):] + sessions[:r % len(sessions)]
            for label, s in turn:
                ns, woken = s.cpu_ns(), wakeups(s.pid)
                for _ in range(args.presses):
                    _, count = s.key(kl.ONE_KEYS[args.key], quiet=args.gap)
                    totals[label][1] += count
                per_round[label].append((s.cpu_ns() - ns) / args.presses)
                totals[label][0] += wakeups(s.pid) - woken
    finally:
        for _, s in sessions:
            s.close()
    keys = args.rounds * args.presses
    print(f"{args.key}, {args.size} MB, {args.rounds} rounds of {args.presses} presses, {args.gap * 1000:.0f} ms apart")
    print("| | CPU per key, µs | wake-ups per key | bytes per key |")
    print("|---|---|---|---|")
    for label, (woken, count) in totals.items():
        print(f"| {label} | {statistics.mean(per_round[label]) / 1000:.1f} | {woken / keys:.2f} | {count / keys:.0f} |")
    print()
    against = [name for name in ("before", "dte") if name in per_round]
    print("| median of the rounds | " + " | ".join(f"/ {name}" for name in against) + " |")
    print("|---|" + "---|" * len(against))
    for label, cpu in per_round.items():
        ratios = [statistics.median(a / b for a, b in zip(cpu, per_round[name]) if b > 0) for name in against]
        print(f"| {label} | " + " | ".join(f"{r:.3f}" for r in ratios) + " |")


if __name__ == "__main__":
    main()
