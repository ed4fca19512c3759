#!/usr/bin/env python3
"""Key latency of Tandrix Editor and nano, measured in turns.

Both editors run at once, each in its own 80 x 25 pseudo-terminal on the same
file. In each of ten rounds, each editor gets 30 presses of the same key in
turn (A B A B ...), so that a change in the machine's speed falls on both.
Each press is timed from the write of the key to the last byte of the
editor's answer (output quiet for --quiet ms, 30 by default, as in
keystroke_latency.py; a shorter quiet can cut an answer that comes in two
parts). The medians are printed.

    ab_latency.py --tandrix BUILD/tandrix --file TEXT [--key x] [--setup '\\x1b[1;5F']

--setup is sent once before the rounds (Ctrl+End, say, to type at the end).
"""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import tempfile
import termios
import time


def spawn(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(env)
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def drain(fd, seconds):
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.01)
        if ready:
            os.read(fd, 65536)


def press(fd, key, quiet=0.01):
    """Writes a key; returns (ms to the answer's last byte or None, bytes of the answer)."""
    start = time.perf_counter()
    os.write(fd, key)
    last = None
    count = 0
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        count += len(os.read(fd, 65536))
        last = time.perf_counter()
    return ((last - start) * 1000 if last else None), count


def unescape(text):
    return text.encode().decode("unicode_escape").encode("latin1")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tandrix", required=True)
    ap.add_argument("--file", required=True)
    ap.add_argument("--key", default="x")
    ap.add_argument("--setup", default="")
    ap.add_argument("--quiet", type=float, default=30.0, help="ms of silence that ends an answer")
    args = ap.parse_args()
    home = tempfile.mkdtemp(prefix="tandrix-ab-")
    env = {"TERM": "xterm-256color", "HOME": home}
    editors = {
        "tandrix": [args.tandrix, "-n", "-p", os.path.join(home, "support"), args.file],
        # -I: no rc files, so no lock file (a stale one from a killed run
        # would leave nano at its "being edited" prompt, beeping at every key)
        "nano": ["nano", "-I", args.file],
    }
    procs = {name: spawn(argv, env) for name, argv in editors.items()}
    for _, fd in procs.values():
        drain(fd, 2.0)
    if args.setup:
        for _, fd in procs.values():
            press(fd, unescape(args.setup), 0.05)
    key = unescape(args.key)
    times = {name: [] for name in editors}
    sizes = {name: [] for name in editors}
    for _ in range(10):
        for name, (_, fd) in procs.items():
            for _ in range(30):
                t, n = press(fd, key, args.quiet / 1000)
                if t is not None:
                    times[name].append(t)
                sizes[name].append(n)
    for name in editors:
        print(f"{name}: median {statistics.median(times[name]):.3f} ms over {len(times[name])} keys, "
              f"{statistics.median(sizes[name]):.0f} bytes per key")
    a, b = statistics.median(times["tandrix"]), statistics.median(times["nano"])
    print(f"tandrix / nano: {a / b:.2f}")
    for pid, _ in procs.values():
        os.kill(pid, 9)


if __name__ == "__main__":
    main()
