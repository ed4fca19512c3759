#!/usr/bin/env python3
"""What a terminal's own blinking shows: SGR 5 cells and the blinking cursor, from screenshots.

Three steps, each its own subcommand:

    blink_watch.py probe [--osc12] [--scheme standard|blue] [--poke-at T,T] [--log FILE]
        runs inside the terminal under test: draws three red marker cells
        (rows 0 and 11, columns 0 and 39, which give the cell grid), three
        cells with SGR 5 (row 2: the Text role's colours of the standard
        scheme, cyan on black; row 4: the Highlight role's, black on cyan;
        row 6: SGR 5 with 7 on the Text colours), a lit reference cell (row
        10) and the terminal's cursor on a plain cell (row 8, column 4) as a
        blinking block (CSI 1 SP q), with OSC 12 setting its colour to the
        Highlight background when --osc12 is given. It then writes nothing,
        except at the --poke-at times (seconds from the start) a one-cell
        change and the cursor placed again, as a key's frame would; those
        times go to --log (CLOCK_MONOTONIC).

    blink_watch.py capture --out DIR [--wayland] [--seconds 3] [--rate 20]
        screenshots of the whole screen (xwd on X, grim on Wayland) at --rate a
        second, with the time of each.

    blink_watch.py analyse DIR [--grid LEFT,TOP,W,H] [--cells NAME:ROW:COL,...] [--pokes FILE]
        per cell and frame: its background (the commonest colour) and its
        glyph's colour (the colour farthest from the background, when more than
        3 % of the cell differs from it); the sequence of those states, the
        times at which the state changed and the intervals between changes.
        Without --grid the red markers of the probe give the grid.

Frames are converted with ImageMagick's `convert`.
"""

import argparse
import glob
import os
import subprocess
import sys
import termios
import time
import tty

CYAN_ON_BLACK = "\x1b[0;38;2;0;170;170;48;2;0;0;0m"  # the Text role, standard scheme
BLACK_ON_CYAN = "\x1b[0;38;2;0;0;0;48;2;0;170;170m"  # the Highlight role, standard scheme
GREY_ON_BLUE = "\x1b[0;38;2;170;170;170;48;2;0;0;170m"  # the Text role, blue scheme
RED = "\x1b[0;48;2;255;0;0m"

PROBE_CELLS = {"SGR 5, Text colours": (2, 4), "SGR 5, Highlight colours": (4, 4),
               "SGR 5+7, Text colours": (6, 4), "cursor": (8, 4), "lit reference": (10, 4)}


def probe(args):
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    out = ["\x1b[?1049h\x1b[H", CYAN_ON_BLACK, "\x1b[2J"]

    def at(r, c, s):
        out.append(f"\x1b[{r + 1};{c + 1}H{s}")

    at(0, 0, RED + " ")
    at(0, 39, RED + " ")
    at(11, 0, RED + " ")
    at(2, 4, CYAN_ON_BLACK + "\x1b[5mX")
    at(4, 4, BLACK_ON_CYAN + "\x1b[5mX")
    at(6, 4, CYAN_ON_BLACK + "\x1b[5;7mX")
    at(8, 4, (GREY_ON_BLUE if args.scheme == "blue" else CYAN_ON_BLACK) + "X")
    at(10, 4, BLACK_ON_CYAN + "X")
    out.append(CYAN_ON_BLACK)
    if args.osc12:
        # the Highlight background: red in the blue scheme, cyan in the standard one
        out.append("\x1b]12;rgb:aa/00/00\x1b\\" if args.scheme == "blue" else "\x1b]12;rgb:00/aa/aa\x1b\\")
    out.append("\x1b[1 q\x1b[?25h\x1b[9;5H")
    os.write(1, "".join(out).encode())
    start = time.monotonic()
    pokes = [float(t) for t in args.poke_at.split(",") if t]
    for i, t in enumerate(pokes):
        time.sleep(max(0.0, start + t - time.monotonic()))
        os.write(1, f"\x1b[1;20H{CYAN_ON_BLACK}{i % 10}\x1b[9;5H".encode())
        if args.log:
            with open(args.log, "a") as f:
                f.write(f"{time.monotonic():.4f}\n")
    time.sleep(max(0.0, start + args.seconds - time.monotonic()))
    os.write(1, b"\x1b[0 q\x1b]112\x1b\\\x1b[0m\x1b[?1049l")
    termios.tcsetattr(fd, termios.TCSADRAIN, saved)


def capture(args):
    os.makedirs(args.out, exist_ok=True)
    t0 = time.monotonic()
    rows = []
    i = 0
    while time.monotonic() - t0 < args.seconds:
        delay = t0 + i / args.rate - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        a = time.monotonic()
        name = os.path.join(args.out, f"f{i:04d}")
        if args.wayland:
            subprocess.run(["grim", "-t", "ppm", name + ".ppm"], check=True)
        else:
            subprocess.run(["xwd", "-root", "-silent", "-out", name + ".xwd"], check=True)
        b = time.monotonic()
        rows.append(f"{(a + b) / 2:.4f} {b - a:.4f}")
        i += 1
    with open(os.path.join(args.out, "times.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    print(f"{len(rows)} frames in {args.out}")


def load_ppm(path):
    if path.endswith(".xwd"):
        ppm = path[:-4] + ".ppm"
        if not os.path.exists(ppm):
            subprocess.run(["convert", "xwd:" + path, "+set", "comment", "PPM:" + ppm], check=True)
        path = ppm
    data = open(path, "rb").read()
    fields = data.split(maxsplit=4)
    w, h = int(fields[1]), int(fields[2])
    return w, data[len(data) - w * h * 3:]


def cell_state(w, px, x0, y0, cw, ch):
    """(background, glyph colour or None) of the cell, its border pixel left out."""
    counts = {}
    for y in range(y0 + 1, y0 + ch - 1):
        for x in range(x0 + 1, x0 + cw - 1):
            i = (y * w + x) * 3
            v = tuple(px[i:i + 3])
            counts[v] = counts.get(v, 0) + 1
    bg = max(counts, key=counts.get)

    def dist(v):
        return sum(abs(a - b) for a, b in zip(v, bg))

    ink = sum(n for v, n in counts.items() if dist(v) > 60)
    return bg, (max(counts, key=dist) if ink > 0.03 * sum(counts.values()) else None)


def find_grid(w, px):
    red = {(i // 3 % w, i // 3 // w) for i in range(0, len(px), 3) if px[i:i + 3] == b"\xff\x00\x00"}
    if not red:
        sys.exit("no red marker cells: pass --grid")
    left = min(x for x, _ in red)
    top = min(y for _, y in red)
    cw = next(n for n in range(1, 1000) if (left + n, top) not in red)
    ch = next(n for n in range(1, 1000) if (left, top + n) not in red)
    return left, top, (max(x for x, _ in red) - cw + 1 - left) / 39.0, (max(y for _, y in red) - ch + 1 - top) / 11.0


def analyse(args):
    files = sorted(glob.glob(os.path.join(args.dir, "f*.xwd"))) or sorted(glob.glob(os.path.join(args.dir, "f*.ppm")))
    times = [float(line.split()[0]) for line in open(os.path.join(args.dir, "times.txt"))]
    t0 = times[0]
    frames = [load_ppm(f) for f in files]
    w = frames[0][0]
    left, top, cw, ch = ([float(v) for v in args.grid.split(",")] if args.grid else find_grid(*frames[0]))
    print(f"cell grid: origin ({left:g}, {top:g}), cell {cw:.2f} x {ch:.2f} pixels; {len(frames)} frames")
    if args.pokes and os.path.exists(args.pokes):
        print("writes/keys at", " ".join(f"{float(t) - t0:.3f}" for t in open(args.pokes)))
    cells = PROBE_CELLS
    if args.cells:
        cells = {n: (int(r), int(c)) for n, r, c in (e.split(":") for e in args.cells.split(","))}
    for name, (r, c) in cells.items():
        x0, y0 = int(round(left + c * cw)), int(round(top + r * ch))
        states = [cell_state(w, px, x0, y0, int(cw), int(ch)) for _, px in frames]
        kinds = list(dict.fromkeys(states))
        seq = [kinds.index(s) for s in states]
        print(f"\n{name} (row {r}, column {c})")
        for i, (bg, glyph) in enumerate(kinds):
            print(f"  state {i}: background {bg}, glyph {glyph}")
        print("  frames:", "".join(map(str, seq)))
        changes = [(times[i] - t0, seq[i]) for i in range(1, len(seq)) if seq[i] != seq[i - 1]]
        print("  changes:", " ".join(f"{t:.3f}->{s}" for t, s in changes))
        if len(changes) > 1:
            print("  intervals:", " ".join(f"{b[0] - a[0]:.3f}" for a, b in zip(changes, changes[1:])))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("probe")
    p.add_argument("--osc12", action="store_true")
    p.add_argument("--scheme", choices=["standard", "blue"], default="standard")
    p.add_argument("--poke-at", default="")
    p.add_argument("--log")
    p.add_argument("--seconds", type=float, default=30.0)
    c = sub.add_parser("capture")
    c.add_argument("--out", required=True)
    c.add_argument("--wayland", action="store_true")
    c.add_argument("--seconds", type=float, default=3.0)
    c.add_argument("--rate", type=float, default=20.0)
    a = sub.add_parser("analyse")
    a.add_argument("dir")
    a.add_argument("--grid")
    a.add_argument("--cells")
    a.add_argument("--pokes")
    args = ap.parse_args()
    {"probe": probe, "capture": capture, "analyse": analyse}[args.cmd](args)


if __name__ == "__main__":
    main()
