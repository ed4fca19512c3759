#!/usr/bin/env python3
"""Builds TANDRIX.FON, the type font of large type, from Linux console fonts.

The file holds two glyph sets of 10,240 bytes: the first for code page 437,
the second for code page 850. A set is 256 small glyphs (8 x 8 pixels, one
byte per pixel row, top row first, bit 7 leftmost) followed by 256 large
glyphs (16 x 16 pixels, sixteen little-endian 16-bit rows, bit 15 leftmost).
The small glyphs come from 8 x 8 console fonts, the large ones from 8 x 16
console fonts doubled horizontally.

Each code page byte is mapped to its Unicode character and looked up in a
list of fonts, first to last. A font with a Unicode table is searched through
it; a font without one is named with the code page it is laid out in
("cp850-8x8.psf.gz:850"), and its glyph n is taken as that code page's byte n.

Run by hand from the top of the source tree; the build only copies the result:
    python3 tools/mkfont/mkfont.py [--fonts DIR] [-o data/TANDRIX.FON]
"""

import argparse
import gzip
import sys

PSF1_MAGIC = b"\x36\x04"
PSF2_MAGIC = b"\x72\xb5\x4a\x86"

# The console fonts of Debian's console-data package, in the order they are
# searched for each set.
FONT_DIR = "/usr/share/consolefonts"
FONTS = {
    437: {"small": ["cp865-8x8.psf.gz:865", "cp850-8x8.psf.gz:850"],
          "large": ["default8x16.psf.gz", "cp850-8x16.psf.gz:850"]},
    850: {"small": ["cp850-8x8.psf.gz:850", "cp865-8x8.psf.gz:865"],
          "large": ["cp850-8x16.psf.gz:850", "default8x16.psf.gz"]},
}

SET_SIZE = 0x2800

# The glyphs that the PC draws for the control codes 0x00-0x1F and for 0x7F.
CONTROL_GLYPHS = (
    "\u0000\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
)
DEL_GLYPH = "\u2302"

# Stand-ins for characters that some console fonts draw under another code;
# used only when no font of the list has the character itself.
ALTERNATIVES = {
    "\u25ba": ["\u25b6"], "\u25c4": ["\u25c0"], "\u2022": ["\u2219", "\u00b7"],
    "\u2219": ["\u2022", "\u00b7"], "\u00b5": ["\u03bc"], "\u03bc": ["\u00b5"],
    "\u00df": ["\u03b2"], "\u03b2": ["\u00df"], "\u2126": ["\u03a9"], "\u03a9": ["\u2126"],
    "\u2205": ["\u03c6", "\u00f8"], "\u03c6": ["\u2205", "\u00f8"], "\u2208": ["\u03b5"],
    "\u03b5": ["\u2208"], "\u2302": ["\u25b3"],
}


class PsfFont:
    """A console font: its glyph rows (one int per row, bit width-1 leftmost)
    and its Unicode table."""

    def __init__(self, path, code_page=None):
        self.code_page = code_page
        opener = gzip.open if path.endswith(".gz") else open
        with opener(path, "rb") as f:
            data = f.read()
        self.path = path
        self.by_char = {}
        if data[:2] == PSF1_MAGIC:
            self._read_psf1(data)
        elif data[:4] == PSF2_MAGIC:
            self._read_psf2(data)
        else:
            sys.exit(f"{path}: not a PSF console font")

    def _read_psf1(self, data):
        mode, charsize = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        self.width, self.height = 8, charsize
        self.glyphs = [list(data[4 + i * charsize: 4 + (i + 1) * charsize]) for i in range(count)]
        if not mode & 0x06:
            self._map_code_page()
            return
        pos = 4 + count * charsize
        for index in range(count):
            in_sequence = False
            while True:
                code = data[pos] | (data[pos + 1] << 8)
                pos += 2
                if code == 0xFFFF:
                    break
                if code == 0xFFFE:
                    in_sequence = True
                if not in_sequence:
                    self.by_char.setdefault(chr(code), index)

    def _read_psf2(self, data):
        def word(at):
            return int.from_bytes(data[at:at + 4], "little")
        header_size, flags, count, charsize = word(8), word(12), word(16), word(20)
        self.height, self.width = word(24), word(28)
        row_bytes = (self.width + 7) // 8
        self.glyphs = []
        for i in range(count):
            raw = data[header_size + i * charsize: header_size + (i + 1) * charsize]
            rows = [int.from_bytes(raw[r * row_bytes:(r + 1) * row_bytes], "big") >> (row_bytes * 8 - self.width)
                    for r in range(self.height)]
            self.glyphs.append(rows)
        if not flags & 0x01:
            self._map_code_page()
            return
        pos = header_size + count * charsize
        for index in range(count):
            end = data.index(b"\xff", pos)
            entry = data[pos:end]
            pos = end + 1
            single = entry.split(b"\xfe")[0]
            for ch in single.decode("utf-8"):
                self.by_char.setdefault(ch, index)

    def _map_code_page(self):
        if self.code_page is None:
            sys.exit(f"{self.path}: the font has no Unicode table; name its code page (FONT:CP)")
        for byte, ch in enumerate(code_page_chars(self.code_page)):
            if byte < len(self.glyphs):
                self.by_char.setdefault(ch, byte)

    def glyph(self, ch):
        index = self.by_char.get(ch)
        return None if index is None else self.glyphs[index]


def code_page_chars(code_page):
    """The Unicode character that each byte of the code page shows."""
    chars = []
    for byte in range(256):
        if byte < 0x20:
            chars.append(CONTROL_GLYPHS[byte])
        elif byte == 0x7F:
            chars.append(DEL_GLYPH)
        else:
            chars.append(bytes([byte]).decode(f"cp{code_page}"))
    return chars


def fit_rows(rows, width, height, out_height):
    """The glyph as `out_height` rows of 8 pixels: the source cell centred."""
    shift = width - 8
    rows = [(r >> shift) if shift > 0 else (r << -shift) & 0xFF for r in rows]
    if height >= out_height:
        top = (height - out_height) // 2
        return rows[top:top + out_height]
    pad = out_height - height
    return [0] * (pad // 2) + rows + [0] * (pad - pad // 2)


def double_width(byte):
    word = 0
    for bit in range(8):
        if byte & (0x80 >> bit):
            word |= 0xC000 >> (2 * bit)
    return word


def find_glyph(fonts, ch):
    for candidate in [ch] + ALTERNATIVES.get(ch, []):
        for font in fonts:
            rows = font.glyph(candidate)
            if rows is not None:
                return font, rows
    return None, None


def build_set(code_page, small_fonts, large_fonts, missing):
    out = bytearray(SET_SIZE)
    for byte, ch in enumerate(code_page_chars(code_page)):
        if byte == 0 or ch == " ":
            continue  # blank cells
        font, rows = find_glyph(small_fonts, ch)
        if rows is None:
            missing.append(f"cp{code_page} 0x{byte:02X} U+{ord(ch):04X} (small)")
        else:
            out[byte * 8: byte * 8 + 8] = bytes(fit_rows(rows, font.width, font.height, 8))
        font, rows = find_glyph(large_fonts, ch)
        if rows is None:
            missing.append(f"cp{code_page} 0x{byte:02X} U+{ord(ch):04X} (large)")
            continue
        at = 0x800 + byte * 32
        for y, row in enumerate(fit_rows(rows, font.width, font.height, 16)):
            out[at + 2 * y: at + 2 * y + 2] = double_width(row).to_bytes(2, "little")
    return out


def open_fonts(directory, names):
    fonts = []
    for name in names:
        file_name, _, code_page = name.partition(":")
        fonts.append(PsfFont(f"{directory}/{file_name}", int(code_page) if code_page else None))
    return fonts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default=FONT_DIR, help="folder of the console fonts")
    parser.add_argument("-o", "--output", default="data/TANDRIX.FON")
    args = parser.parse_args()
    missing = []
    data = bytearray()
    for code_page in (437, 850):
        chains = FONTS[code_page]
        data += build_set(code_page, open_fonts(args.fonts, chains["small"]),
                          open_fonts(args.fonts, chains["large"]), missing)
    with open(args.output, "wb") as f:
        f.write(data)
    for line in missing:
        print("missing:", line, file=sys.stderr)
    print(f"{args.output}: {len(data)} bytes, {len(missing)} glyphs missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
