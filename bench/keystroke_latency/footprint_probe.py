#!/usr/bin/env python3
"""What a line of code, a branch and a line of data cost a key after a wait.

A probe is a small program that does what an editor does for a key and
nothing else: it blocks in `read()` on the terminal, runs through a given
number of distinct 64-byte lines of code, reads and writes a given number
of distinct lines of data, and writes 36 bytes back, one `write`. Its code
is a chain of 64-byte blocks in a shuffled order, each ending in a jump to
the next, so that the lines are not fetched in a row; a block holds either
arithmetic alone or a number of conditional branches, each always going the
same way, as most of an editor's branches do from key to key. The probes are
built with the C compiler (cc) and pressed in turns with the editor and dte
in an 80 x 25 pseudo-terminal, as binaries_in_turns.py does, so that what
the editor and dte pay can be set beside what a known footprint pays on the
same machine in the same run.

A probe is named LINES:BRANCHES:DATA, e.g. 700:5:245 (700 code lines with
5 branches each, 245 data lines), with an optional fourth part of letters:
"s" lays the blocks out in the order they run, each falling through to the
next (through the padding that fills its line), and "p" prefetches every
one of the probe's code and data lines as soon as `read()` returns, before
running through them (700:5:245:sp). Two letters set how many 4 KB pages
the lines lie on: "w" spreads the code over ten lines a page (700 lines on
70 pages instead of 11), and "c" packs the data lines one after another (245
lines on 4 pages instead of about a page each). Printed: the mean CPU time
per key of each (all threads, /proc/PID/task/*/schedstat) and the median
over the rounds of its ratio to dte's in the same round.

    footprint_probe.py [--tandrix PATH] [--size MB] [--probes 100:0:0,700:0:245,700:0:245:sp,...]
                       [--rounds 10] [--presses 60] [--gap 0.03] [--cpu N]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keystroke_latency as kl  # noqa: E402

READY = "PROBE READY"  # what a probe writes once it has the terminal

MAIN = r"""
static unsigned char data[1 << 20];
extern const char probe_code_start[], probe_code_end[];
volatile uint64_t sink;

/* The data line of index i: spread over the megabyte in a fixed scattered
   order (a page each), or packed one after another. */
static unsigned data_line(unsigned i) {
    if (PACKED_DATA) return i * 64;
    return (unsigned)(((uint64_t)i * 2654435761u) % (sizeof data / 64)) * 64;
}

int main(void) {
    struct termios t;
    tcgetattr(0, &t);
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
    if (write(1, READY, sizeof READY - 1) != sizeof READY - 1) return 1;
    unsigned char in[4096];
    char out[36];
    memset(out, 'x', sizeof out);
    memcpy(out, "\x1b[C", 3);
    for (;;) {
        if (read(0, in, sizeof in) <= 0) return 0;
#if PREFETCH
        for (const char* p = probe_code_start; p < probe_code_end; p += 64) __builtin_prefetch(p);
        for (unsigned i = 0; i < DATA_LINES; ++i) __builtin_prefetch(&data[data_line(i)], 1);
#endif
        uint64_t x = run(in[0]);
        for (unsigned i = 0; i < DATA_LINES; ++i) x += data[data_line(i)]++;
        sink = x;
        if (write(1, out, sizeof out) != sizeof out) return 1;
    }
}
"""


def probe_source(lines, branches, data_lines, in_order=False, prefetch=False, wide=False, packed=False):
    """The C program of one probe."""
    if branches > 5:
        sys.exit("at most 5 branches a line (a block must fit in its 64 bytes)")
    rng = random.Random(lines * 10 + branches)
    order = list(range(lines))
    if not in_order:
        rng.shuffle(order)
    after = {order[i]: order[i + 1] for i in range(lines - 1)}
    out = ["#include <stdint.h>", "#include <string.h>", "#include <termios.h>", "#include <unistd.h>",
           f"#define DATA_LINES {data_lines}u", f"#define PACKED_DATA {int(packed)}",
           f"#define PREFETCH {int(prefetch)}", f'#define READY "{READY}"',
           "__attribute__((noinline)) static uint64_t run(uint64_t x) {",
           "    uint64_t pattern = 0x9E3779B97F4A7C15ull;",
           "    __asm__ volatile(",
           f'        "jmp b{order[0]}\\n" ".p2align 6\\n" ".globl probe_code_start\\n" "probe_code_start:\\n"']
    for b in range(lines):
        if branches:
            # Each branch tests a bit of a constant: the same way every key.
            body = "".join(f'"bt ${rng.randrange(64)}, %1\\n" "jc 1f\\n" "add $1, %0\\n" "1:\\n" '
                           for _ in range(branches))
        else:
            body = ('"add $1, %0\\n" "imul $3, %0, %0\\n" "xor $5, %0\\n" "add $7, %0\\n" '
                    '"imul $11, %0, %0\\n" "xor $13, %0\\n" "add $17, %0\\n" "imul $19, %0, %0\\n" ')
        # Spread: a new 4 KB page after every ten lines (jumped over, not run through).
        page_break = wide and b % 10 == 9
        if b not in after:
            jump = '"jmp done\\n"'
        elif in_order and not page_break:
            jump = ""  # the next block is the next line
        else:
            jump = f'"jmp b{after[b]}\\n"'
        out.append(f'        "b{b}:\\n" {body}{jump} ".p2align {12 if page_break else 6}\\n"')
    out += ['        ".globl probe_code_end\\n" "probe_code_end:\\n"',
            '        "done:\\n" : "+r"(x) : "r"(pattern));', "    return x;", "}", MAIN]
    return "\n".join(out)


def build_probe(probe, directory):
    """Builds the probe named LINES:BRANCHES:DATA[:LETTERS]; returns its binary's path."""
    parts = probe.split(":")
    letters = parts.pop() if len(parts) == 4 else ""
    try:
        lines, branches, data_lines = (int(v) for v in parts)
    except ValueError:
        sys.exit(f"a probe is named LINES:BRANCHES:DATA or LINES:BRANCHES:DATA:LETTERS, not {probe!r}")
    if lines < 1 or branches < 0 or data_lines < 0:
        sys.exit(f"a probe needs a line of code at least and no negative counts: {probe!r}")
    if set(letters) - set("spwc"):
        sys.exit(f"a probe's letters are s (in order), p (prefetched), w (code spread over pages) and"
                 f" c (data packed), not {letters!r}")
    binary = os.path.join(directory, f"probe-{lines}-{branches}-{data_lines}{'-' + letters if letters else ''}")
    with open(binary + ".c", "w") as f:
        f.write(probe_source(lines, branches, data_lines, in_order="s" in letters, prefetch="p" in letters,
                             wide="w" in letters, packed="c" in letters))
    done = subprocess.run(["cc", "-O2", "-o", binary, binary + ".c"], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"cc could not build {binary}.c:\n{done.stderr}")
    return binary


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kl.add_one_file_arguments(ap)
    ap.add_argument("--probes", default="100:0:0,100:0:245,350:0:245,700:0:245,700:5:245,1000:5:245",
                    help="the probes, comma-separated, each LINES:BRANCHES:DATA[:LETTERS] (s in order, p prefetched,"
                         " w code spread over pages, c data packed)")
    ap.add_argument("--rounds", type=int, default=10)
    ap.add_argument("--presses", type=int, default=60)
    ap.add_argument("--gap", type=float, default=0.03, help="seconds of quiet after each press")
    kl.add_cpu_argument(ap)
    args = ap.parse_args()
    if not shutil.which("cc"):
        sys.exit("the probes need a C compiler (cc)")
    directory = os.path.join(args.workdir, "probes")
    os.makedirs(directory, exist_ok=True)
    probes = [(probe, build_probe(probe, directory)) for probe in args.probes.split(",")]
    kl.pin_to_cpu(args.cpu)
    path, table, env = kl.one_file_editors(args)
    sessions = []
    try:
        for name, argv, marker, setup in table:
            if name == "tandrix" or (name == "dte" and kl.ensure_installed(name)):
                sessions.append((name, kl.start(argv(path), marker(path), setup, env, args.workdir)[0]))
        if not any(name == "dte" for name, _ in sessions):
            sys.exit("dte is not installed and cannot be: the ratios are to dte's")
        for probe, binary in probes:
            sessions.append((probe, kl.start([binary], READY.encode(), None, env, directory)[0]))
        per_round, _, _ = kl.press_in_turns(sessions, args.rounds, args.presses, b"x", args.gap)
    finally:
        for _, s in sessions:
            s.close()
    print(f"typed key, {args.rounds} rounds of {args.presses} presses, {args.gap * 1000:.0f} ms apart"
          f"{'' if args.cpu is None else f', on CPU {args.cpu}'}")
    print("| | CPU per key, µs | / dte, median of the rounds |")
    print("|---|---|---|")
    for label, cpu in per_round.items():
        ratio = kl.median_ratio(cpu, per_round["dte"])
        print(f"| {label} | {statistics.mean(cpu) / 1000:.1f} | {ratio:.3f} |")


if __name__ == "__main__":
    main()
