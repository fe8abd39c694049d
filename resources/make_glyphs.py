#!/usr/bin/env python3
"""Turns glyphs drawn as text into 24-bit BMP files.

Usage: make_glyphs.py <folder> [<folder> ...]

Every NAME.txt in a folder becomes NAME.bmp beside it. A text glyph is a
palette, a line "----", then the picture, one text row per pixel row, one
character per pixel:

    # a comment
    . = FFFFFF        (character = colour as RRGGBB)
    X = 000000
    ----
    X..X
    .XX.

All picture rows must be equally long and use only palette characters.
A file that breaks a rule is reported with its line and nothing is written
for it; the script then exits 1.
"""
import os
import struct
import sys


class GlyphError(Exception):
    pass


def parse(path):
    palette = {}
    rows = []
    in_picture = False
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not in_picture:
                text = line.strip()
                if not text or text.startswith("#"):
                    continue
                if text == "----":
                    in_picture = True
                    continue
                key, sep, value = text.partition("=")
                key, value = key.strip(), value.strip()
                if not sep or len(key) != 1 or len(value) != 6:
                    raise GlyphError(f"{path}:{number}: expected 'c = RRGGBB'")
                try:
                    palette[key] = (int(value[0:2], 16), int(value[2:4], 16), int(value[4:6], 16))
                except ValueError:
                    raise GlyphError(f"{path}:{number}: '{value}' is not a colour") from None
                continue
            if not line:
                continue
            unknown = set(line) - palette.keys()
            if unknown:
                raise GlyphError(f"{path}:{number}: characters not in the palette: {''.join(sorted(unknown))}")
            if rows and len(line) != len(rows[0]):
                raise GlyphError(f"{path}:{number}: row is {len(line)} wide, not {len(rows[0])}")
            rows.append([palette[c] for c in line])
    if not rows:
        raise GlyphError(f"{path}: no picture")
    return rows


def bmp_bytes(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # BMP rows run bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    return header + info + bytes(pixels)


def main(folders):
    failed = False
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".txt"):
                continue
            source = os.path.join(folder, name)
            try:
                data = bmp_bytes(parse(source))
            except GlyphError as e:
                print(e, file=sys.stderr)
                failed = True
                continue
            target = source[:-4] + ".bmp"
            with open(target + ".tmp", "wb") as out:
                out.write(data)
            os.replace(target + ".tmp", target)
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
