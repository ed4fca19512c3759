#!/usr/bin/env python3
"""Where a key's time goes: the top entries of a perf profile of one key.

Tandrix Editor is started on the keystroke benchmark's CR LF file in an
80 x 25 pseudo-terminal, `perf record` (Debian's linux-perf, installed when
missing) is attached to it, and one key is pressed --presses times, --gap
seconds apart, each press waiting for the editor's output as in
keystroke_latency.py. The self time of the top entries is printed, the
kernel's marked as such. A Release build with debug information names the
editor's functions (CMAKE_BUILD_TYPE=RelWithDebInfo, or Release with -g).

    key_profile.py [--tandrix PATH] [--size MB] [--key typed|Down|PgDn] [--presses 2000]
"""

import argparse
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keystroke_latency as kl  # noqa: E402


def top_entries(data, count):
    """The top `count` entries of a perf data file by self time: (percent, symbol, kernel?)."""
    out = subprocess.run(["perf", "report", "-i", data, "--no-children", "--stdio", "--sort", "sym",
                          "--percent-limit", "0.5"], capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        line = line.strip()
        if not line or line.startswith("#") or "%" not in line.split()[0]:
            continue
        parts = line.split(None, 2)
        if len(parts) < 3:
            continue
        percent = parts[0]
        kernel = parts[1] == "[k]"
        rows.append((percent, parts[2].strip(), kernel))
        if len(rows) == count:
            break
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kl.add_one_file_arguments(ap)
    kl.add_one_key_arguments(ap, presses=2000, gap=0.002, gap_help="seconds between presses")
    ap.add_argument("--top", type=int, default=12)
    args = ap.parse_args()
    if not kl.ensure_installed("perf", "linux-perf"):
        sys.exit("perf is not installed (Debian package linux-perf)")
    path, table, env = kl.one_file_editors(args)
    name, argv, marker, setup = table[0]
    s, _ = kl.start(argv(path), marker(path), setup, env, args.workdir)
    data = os.path.join(args.workdir, f"perf-{args.key}.data")
    try:
        # The first key typed moves nothing now, but lets any first-time work happen outside the profile.
        s.key(kl.ONE_KEYS[args.key])
        perf = subprocess.Popen(["perf", "record", "-q", "-F", "20000", "-g", "-o", data, "-p", str(s.pid)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        for _ in range(args.presses):
            s.key(kl.ONE_KEYS[args.key])
            time.sleep(args.gap)
        perf.send_signal(signal.SIGINT)
        perf.wait(timeout=60)
    finally:
        s.close()
    print(f"{args.key}, {args.presses} presses in the {args.size} MB file (self time):")
    for percent, symbol, kernel in top_entries(data, args.top):
        print(f"  {percent} `{symbol}` ({'kernel' if kernel else 'editor'})")


if __name__ == "__main__":
    main()
