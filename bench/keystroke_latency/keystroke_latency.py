#!/usr/bin/env python3
"""Keystroke latency and CPU per key of Tandrix Editor, nano, vim, dte and ne in a pseudo-terminal.

Each editor runs in its own pseudo-terminal of 80 x 25 cells on the same CR LF
text files. The program writes one key, reads the editor's output until it has
been quiet for a short period, and takes the time from the key to the last byte
of that output (the quiet period itself is not counted), the number of bytes
written and the CPU time the editor process spent on the key (user + system,
all its threads: the scheduler's run time from /proc/PID/task/*/schedstat,
which counts in nanoseconds, read before and after each round of presses; the
median of the rounds' means is reported. The user/system split of
/proc/PID/stat counts in clock ticks and is kept only as a cross-check of the
total). It measures start-up and the resident memory after loading (one
editor at a time), then typing at the start, Down and PgDn through the file,
Ctrl+End (once) and typing at the end with all editors running: in each of
--rounds rounds every editor gets --keys presses of the key in turn, the order
rotating, so that a change in the machine's speed falls on all of them alike.
The first typed key at the top after loading and the first at the end after
Ctrl+End are reported on their own (each editor's first edit far from its
last), and the peak resident memory of the whole run beside the memory after
loading.

    keystroke_latency.py [--tandrix PATH] [--sizes 10,100] [--rounds 10] [--keys 30]
                         [--steps "Ctrl+End,type at end"] [--readme FILE]
                         [--editors tandrix,dte] [--file-kind crlf|utf8-lf|both] [--cpu N]

--file-kind both runs tandrix alone on a UTF-8 LF file and on a CR LF file of
the same size, the two sessions' keys in turns, so that the cost of UTF-8
rows against ASCII ones is a ratio within one run.

nano, vim, dte and ne are installed with apt-get when missing (as root). Each
runs without its rc files, history and lock files, so that nothing of an
earlier run can stop it at a prompt: nano -I, vim -u NONE -i NONE -n, dte -H
with an rc file of its own that only lifts its limit on a file's size, ne
--no-config --no-syntax (ne keeps no lock files). Tandrix gets -m for a file
larger than its default text memory. With --readme the result table replaces the previous one in that file.
"""

import argparse
import os
import pty
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import fcntl

ROWS, COLS = 25, 80
KEY_QUIET = 0.030      # s of silence that ends the output for a key
START_QUIET = 0.060    # s of silence that ends the start-up output (after its marker)
START_TIMEOUT = 180.0  # s a start-up may take at most
KEY_TIMEOUT = 30.0     # s a key's output may take at most

BEGIN_MARK = "<!-- keystroke_latency:begin -->"
END_MARK = "<!-- keystroke_latency:end -->"


def make_text_file(path, size, kind="crlf"):
    """Lines of words of 40 to 76 bytes, each ended by CR LF, up to `size` bytes.
    kind "utf8-lf": the lines end in LF alone and some words hold letters beyond
    ASCII (UTF-8), as a Linux text file does."""
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    rng = random.Random(size)
    words = ["alpha", "beta", "gamma", "delta", "editor", "window", "row", "text", "line",
             "break", "cursor", "screen", "memory", "status", "column", "page", "a", "of", "the"]
    if kind == "utf8-lf":
        words += ["café", "naïve", "→", "Grüße", "señal", "déjà"]
    line_end = b"\n" if kind == "utf8-lf" else b"\r\n"
    out = bytearray()
    while len(out) < size:
        target = rng.randint(40, 76)
        line = []
        length = 0
        while length < target:
            w = rng.choice(words)
            line.append(w)
            length += len(w) + 1
        out += (" ".join(line)).encode() + line_end
    del out[size:]
    if kind == "utf8-lf":
        # The cut must not split a character: a broken last one becomes x letters.
        i = len(out) - 1
        while i > 0 and (out[i] & 0xC0) == 0x80:
            i -= 1
        lead = out[i]
        need = 1 if lead < 0x80 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
        if len(out) - i < need:
            out[i:] = b"x" * (len(out) - i)
    with open(path, "wb") as f:
        f.write(out)


class Session:
    """An editor in a pseudo-terminal. Answers the terminal queries an editor
    may send (primary device attributes, cursor position) and follows the
    cursor-key mode so that arrows are sent as the terminal would send them."""

    def __init__(self, argv, env, cwd):
        self.app_cursor_keys = False
        self.output = bytearray()
        self.start = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.chdir(cwd)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd

    def _take(self, data):
        self.output += data
        tail = bytes(self.output[-4096:])
        if b"\x1b[c" in data or b"\x1b[0c" in data:
            os.write(self.fd, b"\x1b[?62;22c")
        if b"\x1b[6n" in data:
            os.write(self.fd, b"\x1b[1;1R")
        on = tail.rfind(b"\x1b[?1h")
        off = tail.rfind(b"\x1b[?1l")
        if on >= 0 or off >= 0:
            self.app_cursor_keys = on > off

    def read_until_quiet(self, quiet, timeout, marker=None, since=None, first_timeout=5.0):
        """Reads until `marker` (if any) has appeared and then `quiet` seconds
        pass without output. Returns (time of the last byte or None, bytes read)."""
        since = time.monotonic() if since is None else since
        deadline = since + timeout
        first_deadline = since + first_timeout
        last = None
        count = 0
        seen = marker is None
        start_len = len(self.output)
        while True:
            now = time.monotonic()
            if seen and last is not None:
                wait = last + quiet - now
                if wait <= 0:
                    break
            else:
                limit = deadline if not seen else min(deadline, first_deadline)
                wait = min(0.2, limit - now)
                if wait <= 0:
                    break
            r, _, _ = select.select([self.fd], [], [], wait)
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            last = time.monotonic()
            count += len(data)
            self._take(data)
            if not seen and marker in self.output[start_len:]:
                seen = True
        return last, count

    def key(self, data, quiet=KEY_QUIET):
        if data in (b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D") and self.app_cursor_keys:
            data = b"\x1bO" + data[2:]
        # Output written since the last key (a blinking cursor's) is not this
        # key's: read it first, or a key whose answer takes longer than the
        # quiet period would be timed by those bytes.
        while select.select([self.fd], [], [], 0)[0]:
            try:
                data_in = os.read(self.fd, 65536)
            except OSError:
                break
            if not data_in:
                break
            self._take(data_in)
        t0 = time.monotonic()
        os.write(self.fd, data)
        last, count = self.read_until_quiet(quiet, KEY_TIMEOUT, since=t0)
        return (last - t0 if last is not None else None), count

    def cpu_ns(self):
        """Run time of all the process's threads so far, in nanoseconds."""
        total = 0
        try:
            for tid in os.listdir(f"/proc/{self.pid}/task"):
                try:
                    with open(f"/proc/{self.pid}/task/{tid}/schedstat") as f:
                        total += int(f.read().split()[0])
                except (OSError, ValueError, IndexError):
                    pass
        except OSError:
            return None
        return total

    def cpu_ticks(self):
        """utime + stime of /proc/PID/stat (clock ticks)."""
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])
        except (OSError, ValueError, IndexError):
            return None

    def rss_kb(self, field="VmRSS:"):
        """Resident memory now (VmRSS) or at its peak so far (VmHWM), in KiB."""
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith(field):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)


DOWN, PGDN, CTRL_END = b"\x1b[B", b"\x1b[6~", b"\x1b[1;5F"


def tandrix_memory(path):
    size_mb = os.path.getsize(path) >> 20
    return ["-m", f"{size_mb * 5 // 4 + 64}M"] if size_mb > 400 else []


def editors(tandrix, home):
    dte_rc = os.path.join(home, "dte-rc")
    with open(dte_rc, "w") as f:
        f.write("set filesize-limit 4096\n")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
           "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"), "LANG": "C.UTF-8"}
    return [
        # name, argv for a file, marker of a finished start-up, keys after start-up
        # the text memory is 512 MB unless told: a larger file gets room to spare
        ("tandrix", lambda f: [tandrix, "-n"] + tandrix_memory(f) + [f], lambda f: b"Free:", b""),
        ("nano", lambda f: ["nano", "-I", f], lambda f: b"lines", b""),
        ("vim", lambda f: ["vim", "-u", "NONE", "-i", "NONE", "-N", "-n", f],
         # the message after loading ends with the byte count: "..." 1234L, 100000000B
         lambda f: str(os.path.getsize(f)).encode() + b"B", b"i"),
        # dte's status line shows line,column once the file is in; its own rc
        # file (in place of the user's) lifts the 250 MiB limit on a file's size
        ("dte", lambda f: ["dte", "-r", dte_rc, "-H", f], lambda f: b"1,1", b""),
        # ne's status line: "L:          1 C:          1"
        ("ne", lambda f: ["ne", "--no-config", "--no-syntax", f], lambda f: b"L:", b""),
    ], env


def add_cpu_argument(ap):
    """--cpu: the benchmark and the editors it starts on one processor."""
    ap.add_argument("--cpu", type=int, help="run this script and the editors on this CPU only: each key then "
                    "comes after the driver ran there, as after a terminal that drew, and a busy spell "
                    "elsewhere on the machine moves the figures less")


def pin_to_cpu(cpu):
    """Keeps this process, and the editors it starts from now on, on `cpu`."""
    if cpu is not None:
        os.sched_setaffinity(0, {cpu})


def add_binary_arguments(ap):
    """The editor binary and the directory its text files and settings go in."""
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--tandrix", default=os.path.join(here, "..", "..", "build-release", "tandrix"))
    ap.add_argument("--workdir", default=os.path.join(tempfile.gettempdir(), "tandrix-keystroke-bench"))


def add_one_file_arguments(ap):
    """The arguments of a tool that runs the editors on one text file."""
    add_binary_arguments(ap)
    ap.add_argument("--size", type=int, default=10, help="file size in MB (10^6 bytes)")


# The keys the one-key tools press, by the name --key takes.
ONE_KEYS = {"typed": b"x", "Down": DOWN, "PgDn": PGDN}


def add_one_key_arguments(ap, presses, gap, gap_help="seconds of quiet after each press"):
    """The arguments of a tool that presses one key: which, how often, how far apart."""
    ap.add_argument("--key", choices=sorted(ONE_KEYS), default="typed")
    ap.add_argument("--presses", type=int, default=presses)
    ap.add_argument("--gap", type=float, default=gap, help=gap_help)


def one_file_editors(args, name=None, size=None):
    """For such a tool: the text file of --size MB (or `size` bytes, named
    `name`), made if missing, and the editor table; (path, table, env). Exits
    when there is no editor binary."""
    if not os.access(args.tandrix, os.X_OK):
        sys.exit(f"no editor binary at {args.tandrix} (build it or pass --tandrix)")
    home = os.path.join(args.workdir, "home")
    os.makedirs(os.path.join(home, "config"), exist_ok=True)
    path = os.path.join(args.workdir, name or f"text{args.size}mb.txt")
    make_text_file(path, size or args.size * 1_000_000)
    table, env = editors(os.path.abspath(args.tandrix), home)
    return path, table, env


def start(argv, marker, setup, env, cwd):
    """Starts an editor; returns its session and its start-up figures."""
    s = Session(argv, env, cwd)
    last, count = s.read_until_quiet(START_QUIET, START_TIMEOUT, marker=marker, since=s.start)
    result = {"start-up": ([last - s.start] if last else [], [count]), "rss": s.rss_kb()}
    if setup:
        s.key(setup)
    return s, result


# label, key, presses in all (None: --rounds x --keys, in turns)
KEY_STEPS = [
    ("type at start", b"x", None),
    ("Down", DOWN, None),
    ("PgDn", PGDN, None),
    ("Ctrl+End", CTRL_END, 1),
    ("type at end", b"y", None),
]


# Where an editor does not take the terminal's key for a step: ne has no
# binding for Ctrl+End (it opens its menus), its end of file is Alt+E.
KEY_OF_EDITOR = {("ne", "Ctrl+End"): b"\x1be"}


def measure_in_turns(sessions, results, rounds, keys, steps):
    names = list(sessions)
    for label, key, presses in KEY_STEPS:
        if label not in steps:
            continue
        for name in names:
            results[name][label] = ([], [])
            results[name]["cpu " + label] = [0, 0, 0, []]  # ns, ticks, presses, ns per press of each round
        for i in range(1 if presses else rounds):
            order = names[i % len(names):] + names[:i % len(names)]
            for name in order:
                times, sizes = results[name][label]
                s = sessions[name]
                ns0, ticks0 = s.cpu_ns(), s.cpu_ticks()
                for _ in range(presses or keys):
                    t, c = s.key(KEY_OF_EDITOR.get((name, label), key))
                    if t is not None:
                        times.append(t)
                        # The first typed key at a place far from the last edit
                        # (the top after loading, the end after Ctrl+End).
                        results[name].setdefault("first " + label, t)
                    sizes.append(c)
                ns1, ticks1 = s.cpu_ns(), s.cpu_ticks()
                cpu = results[name]["cpu " + label]
                if None not in (ns0, ns1, ticks0, ticks1):
                    cpu[0] += ns1 - ns0
                    cpu[1] += ticks1 - ticks0
                    cpu[2] += presses or keys
                    cpu[3].append((ns1 - ns0) / (presses or keys))


def ensure_installed(program, package=None):
    """Whether `program` is on the PATH, installing its Debian package (by
    default of the same name) when missing and run as root."""
    if shutil.which(program):
        return True
    if os.geteuid() == 0 and shutil.which("apt-get"):
        subprocess.run(["apt-get", "install", "-y", "-q", package or program], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return shutil.which(program) is not None


def press_in_turns(sessions, rounds, presses, key, gap, wakeups=None):
    """Presses `key` `presses` times in each of `sessions` ((label, Session)
    pairs), round after round, the order rotating one place a round, so that
    a busy spell of the machine falls on each in turn. Returns, by label, the
    CPU ns per key in each round, the bytes written in all, and the wake-ups
    in all (counted with `wakeups(pid)` where given, else 0)."""
    per_round = {label: [] for label, _ in sessions}
    written = {label: 0 for label, _ in sessions}
    woken = {label: 0 for label, _ in sessions}
    for r in range(rounds):
        first = r % len(sessions)
        for label, s in sessions[first:] + sessions[:first]:
            ns, before = s.cpu_ns(), wakeups(s.pid) if wakeups else 0
            for _ in range(presses):
                written[label] += s.key(key, quiet=gap)[1]
            per_round[label].append((s.cpu_ns() - ns) / presses)
            if wakeups:
                woken[label] += wakeups(s.pid) - before
    return per_round, written, woken


def median_ratio(cpu, against):
    """The median over the rounds of each round's ratio of `cpu` to `against`."""
    return statistics.median(a / b for a, b in zip(cpu, against) if b > 0)


def median_ms(values):
    return statistics.median(values) * 1000 if values else float("nan")


def cpu_ms(result, label):
    """CPU ms per key of a step (the scheduler's run time): the median over
    the rounds of each round's mean, so that, as with the latency medians, the
    one round that holds the first far edit does not stand for them all."""
    cpu = result.get("cpu " + label)
    if not cpu or not cpu[3]:
        return None
    return statistics.median(cpu[3]) / 1e6


# With --file-kind both: the column of tandrix on the CR LF file.
CRLF_TWIN = "tandrix on CR LF"


def format_table(results, sizes, names, kind="crlf"):
    labels = ["start-up"] + [label for label, _, _ in KEY_STEPS]
    lines = []
    for size in sizes:
        what = {"utf8-lf": "UTF-8 LF", "both": "UTF-8 LF file (\"tandrix\") and CR LF"}.get(kind, "CR LF")
        lines.append(f"**{size} MB {what} file** (median ms per key; bytes written per key in brackets; "
                     f"start-up and Ctrl+End are one sample each; \"CPU\" rows: the editor's own CPU "
                     f"time per key, user + system, the median of the rounds' means)")
        lines.append("")
        header = "| | " + " | ".join(names) + " | " + " | ".join(f"tandrix / {n}" for n in names[1:]) + " |"
        lines.append(header)
        lines.append("|" + "---|" * (1 + len(names) + len(names) - 1))
        for label in labels:
            cells = []
            meds = {}
            for n in names:
                times, counts = results[(size, n)].get(label, ([], []))
                meds[n] = median_ms(times)
                b = int(statistics.median(counts)) if counts else 0
                cells.append(f"{meds[n]:.2f} ({b})")
            ratios = [f"{meds['tandrix'] / meds[n]:.2f}" if meds[n] > 0 else "-" for n in names[1:]]
            lines.append(f"| {label} | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")
            cpus = {n: cpu_ms(results[(size, n)], label) for n in names}
            if label != "start-up" and cpus["tandrix"] is not None:
                cells = [f"{cpus[n]:.3f}" if cpus[n] is not None else "-" for n in names]
                ratios = [f"{cpus['tandrix'] / cpus[n]:.2f}" if cpus[n] else "-" for n in names[1:]]
                lines.append(f"| {label}, CPU | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")
        for label in ("type at start", "type at end"):
            firsts = {n: results[(size, n)].get("first " + label) for n in names}
            if firsts["tandrix"] is None:
                continue
            cells = [f"{firsts[n] * 1000:.2f}" if firsts[n] is not None else "-" for n in names]
            ratios = [f"{firsts['tandrix'] / firsts[n]:.2f}" if firsts[n] else "-" for n in names[1:]]
            lines.append(f"| first {label}, ms | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")
        rss = [results[(size, n)].get("rss") for n in names]
        rss_cells = [f"{r / 1024:.0f} MB" if r else "?" for r in rss]
        peak = [results[(size, n)].get("peak") for n in names]
        if any(peak):
            peak_cells = [f"{r / 1024:.0f} MB" if r else "?" for r in peak]
            lines.append("| peak resident memory | " + " | ".join(peak_cells) + " | " +
                         " | ".join(f"{peak[0] / peak[i]:.2f}" if peak[0] and peak[i] else "-"
                                    for i in range(1, len(names))) + " |")
        file_mb = size * 1_000_000 / (1024 * 1024)
        lines.append("| resident memory | " + " | ".join(rss_cells) + " | " +
                     " | ".join(f"{rss[0] / rss[i]:.2f}" if rss[0] and rss[i] else "-"
                                for i in range(1, len(names))) + " |")
        hz = os.sysconf("SC_CLK_TCK")
        tick_cells = []
        for n in names:
            ticks = presses = 0
            for label, _, count in KEY_STEPS:
                cpu = results[(size, n)].get("cpu " + label)
                if cpu and count is None:
                    ticks += cpu[1]
                    presses += cpu[2]
            if presses:
                tick_cells.append(f"{n} {ticks * 1000 / hz / presses:.3f}")
        if tick_cells:
            lines.append("")
            lines.append("Cross-check, utime + stime of /proc/PID/stat (in 1/%d s ticks) over all the repeated "
                         "presses, ms per key: %s." % (hz, ", ".join(tick_cells)))
        if rss[0]:
            lines.append("")
            lines.append(f"Tandrix resident memory: {rss[0] / 1024 / file_mb:.2f} x the file size"
                         + (f", at its peak {peak[0] / 1024 / file_mb:.2f} x." if peak[0] else "."))
        lines.append("")
    return "\n".join(lines)


def write_readme(path, table):
    text = open(path).read() if os.path.exists(path) else "# Benchmarks\n"
    block = (f"{BEGIN_MARK}\n## Keystroke latency (bench/keystroke_latency)\n\n"
             f"Measured {time.strftime('%Y-%m-%d')} on {os.cpu_count()} CPUs, "
             f"80 x 25 pseudo-terminal, quiet period {KEY_QUIET * 1000:.0f} ms, keys in turns "
             f"(rounds x presses per editor: see the script). Run with\n"
             f"`python3 bench/keystroke_latency/keystroke_latency.py --tandrix BUILD/tandrix --readme bench/README.md`\n"
             f"(a Release build; nano, vim, dte and ne are installed when missing).\n\n{table}\n{END_MARK}")
    if BEGIN_MARK in text and END_MARK in text:
        head, rest = text.split(BEGIN_MARK, 1)
        tail = rest.split(END_MARK, 1)[1]
        text = head + block + tail
    else:
        text = text.rstrip("\n") + "\n\n" + block + "\n"
    with open(path, "w") as f:
        f.write(text)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tandrix", default=os.path.join(here, "..", "..", "build-release", "tandrix"))
    ap.add_argument("--sizes", default="10,100", help="file sizes in MB (10^6 bytes)")
    ap.add_argument("--rounds", type=int, default=10, help="rounds of presses in turns")
    ap.add_argument("--keys", type=int, default=30, help="presses of a key per editor and round")
    ap.add_argument("--workdir", default=os.path.join(tempfile.gettempdir(), "tandrix-keystroke-bench"))
    ap.add_argument("--steps", help="only these measurements, comma-separated (\"Ctrl+End,type at end\")")
    ap.add_argument("--readme", help="write the table into this Markdown file")
    ap.add_argument("--file-kind", choices=["crlf", "utf8-lf", "both"], default="crlf",
                    help="CR LF lines of ASCII, or LF lines with UTF-8 letters; both: tandrix alone, "
                         "on a file of each kind in turns (\"tandrix\" the UTF-8 one)")
    ap.add_argument("--editors", help="only these editors, comma-separated (\"tandrix\")")
    add_cpu_argument(ap)
    args = ap.parse_args()
    pin_to_cpu(args.cpu)

    if not os.access(args.tandrix, os.X_OK):
        sys.exit(f"no editor binary at {args.tandrix} (build it or pass --tandrix)")
    wanted = set(args.editors.split(",")) if args.editors else {"tandrix", "nano", "vim", "dte", "ne"}
    names = ["tandrix"] + [n for n in ("nano", "vim", "dte", "ne") if n in wanted and ensure_installed(n)]
    both = args.file_kind == "both"
    if both:
        # The same binary on the UTF-8 LF file and on the CR LF file, their
        # keys in turns, so that the ratio between them comes from one run.
        names = ["tandrix", CRLF_TWIN]
    os.makedirs(args.workdir, exist_ok=True)
    home = os.path.join(args.workdir, "home")
    os.makedirs(os.path.join(home, "config"), exist_ok=True)
    sizes = [int(s) for s in args.sizes.split(",")]
    table_editors, env = editors(os.path.abspath(args.tandrix), home)
    results = {}
    for size in sizes:
        paths = {}
        for kind in (("crlf", "utf8-lf") if both else (args.file_kind,)):
            suffix = "" if kind == "crlf" else "-" + kind
            paths[kind] = os.path.join(args.workdir, f"text{size}mb{suffix}.txt")
            make_text_file(paths[kind], size * 1_000_000, kind)
        path = paths["utf8-lf" if both else args.file_kind]
        sessions, by_name = {}, {}
        try:
            for name, argv, marker, setup in table_editors:
                if name not in names:
                    continue
                print(f"{size} MB: starting {name} ...", file=sys.stderr, flush=True)
                sessions[name], by_name[name] = start(argv(path), marker(path), setup, env, args.workdir)
                if both and name == "tandrix":
                    crlf = paths["crlf"]
                    sessions[CRLF_TWIN], by_name[CRLF_TWIN] = start(argv(crlf), marker(crlf), setup, env,
                                                                    args.workdir)
            print(f"{size} MB: keys in turns ...", file=sys.stderr, flush=True)
            steps = set(args.steps.split(",")) if args.steps else {label for label, _, _ in KEY_STEPS}
            measure_in_turns(sessions, by_name, args.rounds, args.keys, steps)
            for name, s in sessions.items():
                by_name[name]["peak"] = s.rss_kb("VmHWM:")
        finally:
            for s in sessions.values():
                s.close()
        for name, result in by_name.items():
            results[(size, name)] = result
    table = format_table(results, sizes, names, args.file_kind)
    print(table)
    if args.readme:
        write_readme(args.readme, table)


if __name__ == "__main__":
    main()
