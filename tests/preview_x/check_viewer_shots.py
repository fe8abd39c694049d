"""Checks screenshots of the X screen showing the page viewer.

    check_viewer_shots.py <folder> <shot> [<shot> ...]

For each shot, <folder>/<shot>.png is the screenshot and <folder>/<shot>.probes
lists what should be where (screen pixels), one probe a line:

    point NAME X Y R G B            the pixel has the colour (within 8)
    area NAME X Y W H R G B PCT     at least PCT % of the box has the colour
                                    (within 24)
    ink NAME X Y W H R G B MIN      at least MIN pixels of the box are ink of
                                    the colour (the colour, or it blended
                                    with up to half white at its edges)
    bands NAME X Y W H N            the rows of the box holding any ink (a
                                    pixel clearly darker than white) form
                                    exactly N separate bands
    tall NAME X Y W H RATIO         the dark pixels of the box span at least
                                    RATIO times as many rows as columns

The screenshot is read through ImageMagick's `convert` as a binary PPM.
Prints one line per probe (a failing one with what it found) and exits with
1 when any fails.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import screenshot_image  # noqa: E402


class Image(screenshot_image.Image):
    def box(self, x, y, w, h):
        for py in range(y, y + h):
            for px in range(x, x + w):
                yield px, py, self.at(px, py)


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def is_ink(pixel, colour):
    for step in range(11):  # 0 .. 50 % white
        a = step / 20
        blend = tuple(c + (255 - c) * a for c in colour)
        if near(pixel, blend, 24):
            return True
    return False


def is_dark(pixel):
    return sum(pixel) < 3 * 128


def is_marked(pixel):
    return sum(pixel) < 3 * 200


def most_common(image, x, y, w, h):
    counts = {}
    for _, _, p in image.box(x, y, w, h):
        counts[p] = counts.get(p, 0) + 1
    return sorted(counts.items(), key=lambda kv: -kv[1])[:3]


def probe(image, kind, args):
    """(ok, what was found)"""
    if kind == "point":
        x, y, r, g, b = map(int, args)
        found = image.at(x, y)
        return near(found, (r, g, b), 8), "rgb%s at (%d, %d)" % (found, x, y)
    x, y, w, h = map(int, args[:4])
    if w <= 0 or h <= 0:
        return False, "empty box %s" % args[:4]
    rest = args[4:]
    if kind == "area":
        r, g, b, pct = map(int, rest)
        hits = sum(near(p, (r, g, b), 24) for _, _, p in image.box(x, y, w, h))
        share = 100.0 * hits / (w * h)
        return share >= pct, "%.0f %% of %dx%d at (%d, %d); commonest %s" % (
            share, w, h, x, y, most_common(image, x, y, w, h))
    if kind == "ink":
        r, g, b, minimum = map(int, rest)
        hits = sum(is_ink(p, (r, g, b)) for _, _, p in image.box(x, y, w, h))
        return hits >= minimum, "%d ink pixels in %dx%d at (%d, %d); commonest %s" % (
            hits, w, h, x, y, most_common(image, x, y, w, h))
    if kind == "bands":
        (wanted,) = map(int, rest)
        bands, inside, rows = 0, False, []
        for py in range(y, y + h):
            ink = any(is_marked(image.at(px, py)) for px in range(x, x + w))
            rows.append("#" if ink else ".")
            if ink and not inside:
                bands += 1
            inside = ink
        return bands == wanted, "%d bands, rows %s" % (bands, "".join(rows))
    if kind == "tall":
        (ratio,) = map(float, rest)
        dark = [(px, py) for px, py, p in image.box(x, y, w, h) if is_dark(p)]
        if len(dark) < 10:
            return False, "%d dark pixels" % len(dark)
        cols = max(px for px, _ in dark) - min(px for px, _ in dark) + 1
        rows = max(py for _, py in dark) - min(py for _, py in dark) + 1
        return rows >= ratio * cols, "ink spans %d columns x %d rows" % (cols, rows)
    raise ValueError("unknown probe kind %r" % kind)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    failures = 0
    for shot in argv[2:]:
        image = Image(os.path.join(folder, shot + ".png"))
        with open(os.path.join(folder, shot + ".probes"), encoding="utf-8") as f:
            lines = [line.split() for line in f if line.strip()]
        if not lines:
            print("FAIL %s: no probes" % shot)
            failures += 1
        for fields in lines:
            kind, name, args = fields[0], fields[1], fields[2:]
            try:
                ok, found = probe(image, kind, args)
            except (IndexError, ValueError) as e:
                ok, found = False, str(e)
            print("%s %s %s%s" % ("PASS" if ok else "FAIL", shot, name, "" if ok else ": " + found))
            failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
