#!/usr/bin/env python3
"""Find and Save of a large file, Tandrix Editor beside its peers, in one run.

Find: Tandrix Editor and ne each open the same CR LF file (1 GB unless told)
in a pseudo-terminal and find patterns near its end from the top; the time is
from the Enter that starts the search to the last byte of the screen update
(the editor is restarted for each pattern, so that each search starts at the
top of a freshly loaded file).

Save: Tandrix Editor and mcedit each open the file, type one byte at its start
and save (Ctrl+S or F2, then Enter in the box that asks); the time is from
that Enter to the moment the file
at the name holds the new size (polled every millisecond). Tandrix's save
flushes the new file to the disk before renaming it over the old one; the
write path without the flush is measured by running file_io_bench --save
under strace -T, which times each write and fsync call.

    python3 bench/keystroke_latency/find_save_peers.py --build build-release

ne, mc (for mcedit) and strace are installed with apt-get when missing (as
root). The file is made by the find_bench program of the build (its tail
holds the patterns)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keystroke_latency as kl  # noqa: E402

FIND_PATTERNS = ["zqxjk", "the zqxjk", "the last words", "e e", "x"]
CTRL_F, CTRL_S, ENTER, F2 = b"\x06", b"\x13", b"\r", b"\x1bOQ"
FIND_TIMEOUT = 60.0
SHOWN_AT_END = b"2026-12-24"  # on the file's last rows, beside every pattern
SAVE_TIMEOUT = 120.0


def ensure(program, package):
    if shutil.which(program):
        return True
    if os.geteuid() == 0 and shutil.which("apt-get"):
        subprocess.run(["apt-get", "install", "-y", "-qq", package],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    return shutil.which(program) is not None


def environment(home):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
           "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"), "LANG": "C.UTF-8"}
    # mcedit asks before opening a file above its threshold (64 MB); lift it.
    ini = os.path.join(home, "config", "mc", "ini")
    os.makedirs(os.path.dirname(ini), exist_ok=True)
    with open(ini, "w") as f:
        f.write("[Midnight-Commander]\neditor_filesize_threshold=4096M\n")
    return env


def start(name, tandrix, path, env, cwd):
    if name == "tandrix":
        argv, marker = [tandrix, "-n"] + kl.tandrix_memory(path) + [path], b"Free:"
    elif name == "ne":
        # ne's last row, in reverse video once the file is in: the status line
        # ("L: ..."), or for a large file a note that highlighting is off.
        argv, marker = ["ne", "--no-config", "--no-syntax", path], b"\x1b[7m"
    else:
        argv, marker = ["mcedit", path], b"Quit"  # the key bar's last key
    s = kl.Session(argv, env, cwd)
    last, _ = s.read_until_quiet(kl.START_QUIET, kl.START_TIMEOUT, marker=marker, since=s.start)
    # An editor may draw its frame before it reads a large file: wait until
    # it has used no CPU time for half a second.
    ticks = None
    while ticks != s.cpu_ticks():
        ticks = s.cpu_ticks()
        s.read_until_quiet(kl.KEY_QUIET, 0.5)
        time.sleep(0.5)
    return s, (last - s.start if last else None)


def find_once(name, tandrix, path, pattern, env, cwd):
    s, _ = start(name, tandrix, path, env, cwd)
    try:
        s.key(CTRL_F)
        for c in pattern.encode():
            s.key(bytes([c]))
        if name == "tandrix":
            s.key(ENTER)  # from the field to the OK button; the next Enter searches
        mark = len(s.output)
        t0 = time.monotonic()
        os.write(s.fd, ENTER)
        # Every pattern is in the file's last rows, by "2026-12-24": found
        # when the update draws those rows; the time is to the update's last
        # byte (a blinking cursor writes now and then, but with longer pauses).
        last, _ = s.read_until_quiet(kl.KEY_QUIET, FIND_TIMEOUT, marker=SHOWN_AT_END, since=t0,
                                     first_timeout=FIND_TIMEOUT)
        found = SHOWN_AT_END in bytes(s.output[mark:])
        return (last - t0 if last and found else None), found
    finally:
        s.close()


def save_once(name, tandrix, path, env, cwd):
    size = os.path.getsize(path)
    s, _ = start(name, tandrix, path, env, cwd)
    try:
        s.key(b"z")
        os.sync()  # no dirty pages of earlier writes (a peer's unflushed save) slow this one down
        # Tandrix's Save box with the name and OK lit, mcedit's "Confirm save
        # file" with Save lit: Enter saves.
        s.key(CTRL_S if name == "tandrix" else F2)
        s.read_until_quiet(kl.KEY_QUIET, 30.0, marker=b"OK" if name == "tandrix" else b"Confirm save",
                           first_timeout=30.0)
        t0 = time.monotonic()
        os.write(s.fd, ENTER)
        done = None
        while time.monotonic() - t0 < SAVE_TIMEOUT:
            # Drain the screen so that the editor never waits on a full pty.
            s.read_until_quiet(0.0005, 0.001, since=time.monotonic())
            try:
                if os.path.getsize(path) > size:
                    done = time.monotonic() - t0
                    break
            except OSError:
                pass
            time.sleep(0.001)
        s.read_until_quiet(kl.KEY_QUIET, 5.0)
        return done
    finally:
        s.close()


def strace_save(file_io_bench, path, runs, out):
    """file_io_bench --save under strace -T: per save, the time inside write
    calls of the text (writes of more than 64 KiB), inside fsync, and the
    bench's own time of the whole save."""
    trace = os.path.join(os.path.dirname(path), "strace.txt")
    r = subprocess.run(["strace", "-f", "-T", "-e", "trace=write,fsync,fdatasync,renameat,renameat2,rename",
                        "-o", trace, file_io_bench, "--save", path, str(runs)],
                       capture_output=True, text=True)
    wholes = [float(m) for m in re.findall(r": ([\d.]+) s", r.stdout)]
    saves, cur = [], {"writes": 0, "write_s": 0.0, "fsync_s": 0.0, "bytes": 0}
    with open(trace) as f:
        for line in f:
            m = re.search(r"\b(write|fsync|fdatasync|rename\w*)\((\d+)?.*= (-?\d+).*<([\d.]+)>", line)
            if not m:
                continue
            call, result, secs = m.group(1), int(m.group(3)), float(m.group(4))
            if call == "write" and result > 65536:
                cur["writes"] += 1
                cur["write_s"] += secs
                cur["bytes"] += result
            elif call in ("fsync", "fdatasync"):
                cur["fsync_s"] += secs
            elif call.startswith("rename"):
                saves.append(cur)
                cur = {"writes": 0, "write_s": 0.0, "fsync_s": 0.0, "bytes": 0}
    os.unlink(trace)
    for i, sv in enumerate(saves):
        sv["whole_s"] = wholes[i] if i < len(wholes) else None
    out.extend(saves)


def median(values):
    v = sorted(x for x in values if x is not None)
    return v[len(v) // 2] if v else None


def fmt(x, scale=1.0, digits=3):
    return "-" if x is None else f"{x * scale:.{digits}f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build-release", help="a Release build folder")
    ap.add_argument("--size", type=int, default=1000, help="MiB of text")
    ap.add_argument("--runs", type=int, default=3, help="runs of each measurement")
    ap.add_argument("--skip-find", action="store_true")
    ap.add_argument("--skip-save", action="store_true")
    args = ap.parse_args()
    tandrix = os.path.abspath(os.path.join(args.build, "tandrix"))
    find_bench = os.path.abspath(os.path.join(args.build, "bench", "find_bench"))
    file_io_bench = os.path.abspath(os.path.join(args.build, "bench", "file_io_bench"))
    have_ne, have_mc, have_strace = ensure("ne", "ne"), ensure("mcedit", "mc"), ensure("strace", "strace")

    work = tempfile.mkdtemp(prefix="tandrix-find-save-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = environment(home)
        path = os.path.join(work, "text.txt")
        subprocess.run([find_bench, "--write", path, str(args.size)], check=True)
        size_mb = os.path.getsize(path) / 1e6
        print(f"file: {size_mb:.1f} MB CR LF, {time.strftime('%Y-%m-%d')}, {os.cpu_count()} CPUs\n")

        if not args.skip_find:
            names = ["tandrix"] + (["ne"] if have_ne else [])
            print("| Find near the end, from the top (s) | " + " | ".join(names) + " | tandrix / ne |")
            print("|---|" + "---|" * (len(names) + 1))
            for pattern in FIND_PATTERNS:
                times, lines = {n: [] for n in names}, {n: set() for n in names}
                for _ in range(args.runs):
                    for n in names:  # in turns, so that the machine's load falls on both
                        t, line = find_once(n, tandrix, path, pattern, env, work)
                        times[n].append(t)
                        lines[n].add(line)
                meds = {n: median(times[n]) for n in names}
                ratio = (fmt(meds["tandrix"] / meds["ne"], digits=2)
                         if "ne" in meds and meds["ne"] and meds["tandrix"] else "-")
                print(f"| \"{pattern}\" | " + " | ".join(fmt(meds[n]) for n in names) + f" | {ratio} |")
                missed = [n for n in names if lines[n] != {True}]
                if missed:
                    print(f"|   (not shown at the end by: {', '.join(missed)}) |")
            print()

        if not args.skip_save:
            names = ["tandrix"] + (["mcedit"] if have_mc else [])
            saves = {n: [] for n in names}
            for _ in range(args.runs):
                for n in names:
                    saves[n].append(save_once(n, tandrix, path, env, work))
            traced = []
            if have_strace:
                strace_save(file_io_bench, path, args.runs, traced)
            print("| Save, one byte typed (s) | median | runs |")
            print("|---|---|---|")
            for n in names:
                print(f"| {n}, whole save (key to the file at its new size) | {fmt(median(saves[n]))} | "
                      f"{', '.join(fmt(x) for x in saves[n])} |")
            if traced:
                w = [t["write_s"] for t in traced]
                fs = [t["fsync_s"] for t in traced]
                wh = [t["whole_s"] for t in traced]
                print(f"| tandrix write path (file_io_bench under strace -T: time inside the "
                      f"{traced[0]['writes']} write calls, {traced[0]['bytes'] / 1e6:.1f} MB) | {fmt(median(w))} | "
                      f"{', '.join(fmt(x) for x in w)} |")
                print(f"| tandrix flush (fsync) | {fmt(median(fs))} | {', '.join(fmt(x) for x in fs)} |")
                print(f"| tandrix whole save in file_io_bench | {fmt(median(wh))} | "
                      f"{', '.join(fmt(x) for x in wh)} |")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
