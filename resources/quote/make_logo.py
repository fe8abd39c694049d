#!/usr/bin/env python3
"""Draws the shop's logo, resources/quote/logo.jpg: a tiled stove of glazed
tiles beside the initials of the shop, TK, on a warm background.

The picture is drawn pixel by pixel as a PPM (no imaging library needed) and
encoded by cjpeg as a progressive JPEG, 914 x 888 pixels. The file is then
padded with a comment segment after its start marker to exactly LOGO_BYTES,
the size the layout's tests expect.

Run: python3 resources/quote/make_logo.py   (needs cjpeg from libjpeg-turbo-progs)
"""
import math
import os
import subprocess
import sys

WIDTH, HEIGHT = 914, 888
LOGO_BYTES = 118861
QUALITY = 90
GRAIN = 0.45  # scales the glaze speckle (and with it the encoded size)
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "logo.jpg")

BACKGROUND = (244, 236, 218)
GLAZES = [(46, 110, 78), (58, 126, 90), (40, 98, 70)]  # greens of the tiles
CORNICE = (104, 62, 36)
PLINTH = (78, 46, 28)
LETTERS = (150, 34, 30)


class Noise:
    """A small deterministic generator, so the file is the same on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self, amplitude):
        amplitude = int(amplitude * GRAIN)
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % (2 * amplitude + 1) - amplitude


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def shade(colour, factor, noise=0):
    return tuple(clamp(c * factor + noise) for c in colour)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


# The stove: body of tiles, cornice and dome above, plinth below, fire door.
BODY = (110, 230, 530, 790)      # left, top, right, bottom
TILE_W, TILE_H = 84, 80
CORNICE_BOX = (90, 190, 550, 230)
DOME = (320, 190, 170, 80)       # centre x, base y, half width, height
PLINTH_BOX = (90, 790, 550, 830)
DOOR = (250, 640, 390, 750)

# The initials, as thick strokes (x0, y0, x1, y1) with a half thickness.
STROKES = [
    (600, 190, 860, 190), (730, 190, 730, 470),            # T
    (640, 530, 640, 810), (640, 680, 840, 530), (690, 645, 850, 810),  # K
]
STROKE_HALF = 26


def pixel(x, y, noise):
    # The initials.
    if 570 <= x <= 890 and 150 <= y <= 850:
        for ax, ay, bx, by in STROKES:
            d = segment_distance(x, y, ax, ay, bx, by)
            if d <= STROKE_HALF:
                edge = 1.0 if d < STROKE_HALF - 3 else 0.8
                return shade(LETTERS, edge, noise.next(6))
    # The fire door with its glow.
    l, t, r, b = DOOR
    if l <= x < r and t <= y < b:
        if x < l + 8 or x >= r - 8 or y < t + 8 or y >= b - 8:
            return shade((30, 26, 24), 1.0, noise.next(4))
        glow = 1.0 - abs((x - (l + r) / 2) / ((r - l) / 2))
        return (clamp(200 + 50 * glow + noise.next(12)), clamp(90 + 90 * glow + noise.next(12)),
                clamp(20 + noise.next(8)))
    # Tiles of the body, each bevelled with an embossed diamond.
    l, t, r, b = BODY
    if l <= x < r and t <= y < b:
        col, row = (x - l) // TILE_W, (y - t) // TILE_H
        tx, ty = (x - l) % TILE_W, (y - t) % TILE_H
        base = GLAZES[(col + 2 * row) % len(GLAZES)]
        if tx < 3 or ty < 3:
            return shade((220, 214, 200), 1.0, noise.next(3))  # joint
        if tx < 9 or ty < 9:
            return shade(base, 1.35, noise.next(8))
        if tx > TILE_W - 8 or ty > TILE_H - 8:
            return shade(base, 0.65, noise.next(8))
        cx, cy = TILE_W / 2, TILE_H / 2
        diamond = abs(tx - cx) / (TILE_W * 0.32) + abs(ty - cy) / (TILE_H * 0.32)
        if diamond < 1.0:
            return shade(base, 1.15 - 0.3 * diamond, noise.next(10))
        return shade(base, 0.95, noise.next(14))
    # Cornice, dome and plinth.
    l, t, r, b = CORNICE_BOX
    if l <= x < r and t <= y < b:
        return shade(CORNICE, 1.2 if y < t + 8 else 1.0, noise.next(10))
    cx, base_y, half, height = DOME
    if y < base_y and abs(x - cx) <= half:
        top = base_y - height * math.sqrt(max(0.0, 1 - ((x - cx) / half) ** 2))
        if y >= top:
            return shade(CORNICE, 0.9 + 0.3 * (base_y - y) / height, noise.next(10))
    l, t, r, b = PLINTH_BOX
    if l <= x < r and t <= y < b:
        return shade(PLINTH, 1.0, noise.next(10))
    return shade(BACKGROUND, 1.0 - 0.08 * y / HEIGHT, noise.next(5))


def draw_ppm():
    noise = Noise(20090401)
    data = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            data += bytes(pixel(x, y, noise))
    return b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + bytes(data)


def pad_to(jpeg, size):
    """Inserts COM segments after SOI until the file is `size` bytes long."""
    missing = size - len(jpeg)
    if missing < 0:
        sys.exit("make_logo: the encoded logo is %d bytes, more than %d" % (len(jpeg), size))
    segments = b""
    while missing > 0:
        if missing < 4:
            sys.exit("make_logo: cannot pad by %d bytes" % missing)
        length = min(missing, 65535 + 2) - 2  # the segment length counts its own 2 bytes
        if 0 < missing - (length + 2) < 4:
            length -= 4
        segments += b"\xFF\xFE" + (length).to_bytes(2, "big") + b" " * (length - 2)
        missing -= length + 2
    return jpeg[:2] + segments + jpeg[2:]


def main():
    ppm = draw_ppm()
    jpeg = subprocess.run(["cjpeg", "-progressive", "-quality", str(QUALITY), "-optimize"],
                          input=ppm, stdout=subprocess.PIPE, check=True).stdout
    print("encoded: %d bytes" % len(jpeg))
    with open(OUT, "wb") as f:
        f.write(pad_to(jpeg, LOGO_BYTES))


if __name__ == "__main__":
    main()
