"""Checks a screenshot of the X screen showing the "every control" form.

    check_screenshot.py <screenshot.png> <form.dfm>

Where things should be comes from the text form alone: the form's client
area lies at its Left/Top (no window manager), and each control at its
offset in it. The screenshot is read through ImageMagick's `convert` as a
binary PPM. Prints one line per check and exits with 1 when any fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dfmlayout  # noqa: E402
import screenshot_image  # noqa: E402

MONEY_GREEN = (192, 220, 192)
SKY_BLUE = (166, 202, 240)
CREAM = (255, 251, 240)


class Image(screenshot_image.Image):
    def points(self, rect, inset=0, step=1):
        x, y, w, h = rect
        for py in range(y + inset, y + h - inset, step):
            for px in range(x + inset, x + w - inset, step):
                yield px, py


def near(a, b, tolerance=6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class Checker:
    def __init__(self):
        self.failures = 0

    def check(self, ok, what, detail=""):
        print("%s %s%s" % ("PASS" if ok else "FAIL", what, (": " + detail) if detail else ""))
        if not ok:
            self.failures += 1


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    image = Image(argv[1])
    form = dfmlayout.load(argv[2])
    left, top = form.int("Left"), form.int("Top")
    client = (left, top, form.int("ClientWidth"), form.int("ClientHeight"))
    rects = dfmlayout.top_level_rects(form)
    c = Checker()

    # The form's client area starts exactly at its Left/Top.
    for name, x, y, inside in (("left edge", left, top + 200, True), ("left of the form", left - 1, top + 200, False),
                               ("top edge", left + 300, top, True), ("above the form", left + 300, top - 1, False),
                               ("right edge", left + client[2] - 1, top + 200, True),
                               ("right of the form", left + client[2], top + 200, False)):
        got = image.at(x, y)
        c.check(near(got, MONEY_GREEN) == inside, "form %s at (%d, %d)" % (name, x, y), "pixel %s" % (got,))

    # Everywhere in the client area away from the controls shows the form's
    # colour, clMoneyGreen.
    def near_a_control(x, y):
        return any(rx - 2 <= x < rx + rw + 2 and ry - 2 <= y < ry + rh + 2 for rx, ry, rw, rh in rects.values())

    sampled, wrong = 0, []
    for x, y in image.points(client, step=3):
        if near_a_control(x, y):
            continue
        sampled += 1
        if not near(image.at(x, y), MONEY_GREEN):
            wrong.append((x, y, image.at(x, y)))
    c.check(sampled > 1000 and not wrong, "form background is clMoneyGreen",
            "%d points sampled, %d wrong%s" % (sampled, len(wrong), (", first " + str(wrong[:5])) if wrong else ""))

    def share(rect, colour, inset):
        pts = list(image.points(rect, inset=inset))
        return sum(1 for x, y in pts if near(image.at(x, y), colour)) / max(1, len(pts))

    # The edit's own colour, clSkyBlue, fills most of it (its text and the
    # selection of it take the rest).
    edit = rects["Edit1"]
    ratio = share(edit, SKY_BLUE, 3)
    c.check(ratio >= 0.3, "Edit1 is clSkyBlue", "%.0f%% of its inside" % (ratio * 100))
    ex, ey, ew, eh = edit
    right = image.at(ex + ew - 6, ey + eh // 2)
    c.check(near(right, SKY_BLUE), "Edit1 right end is clSkyBlue", "pixel %s" % (right,))

    # The bold red label draws red letters within its bounds, none outside.
    def red(p):
        return p[0] >= 200 and p[1] <= 60 and p[2] <= 60

    label = rects["Label1"]
    reds = sum(1 for x, y in image.points(label) if red(image.at(x, y)))
    c.check(reds >= 40, "Label1 draws red text", "%d red pixels" % reds)
    lx, ly, lw, lh = label
    around = (lx - 4, ly - 4, lw + 8, lh + 8)
    stray = sum(1 for x, y in image.points(around) if red(image.at(x, y))
                and not (lx <= x < lx + lw and ly <= y < ly + lh))
    c.check(stray == 0, "Label1 draws nothing outside its bounds", "%d red pixels outside" % stray)

    # Check boxes and radio buttons draw their box in the window colour
    # (white), not in the form's colour round them.
    for name in ("CheckBox1", "RadioButton1"):
        bx, by, _, bh = rects[name]
        whites = sum(1 for x, y in image.points((bx, by, bh, bh)) if near(image.at(x, y), (255, 255, 255)))
        c.check(whites >= 30, "%s draws a white box" % name, "%d white pixels" % whites)

    # The panel's colour, clCream, round its caption.
    ratio = share(rects["Panel1"], CREAM, 3)
    c.check(ratio >= 0.6, "Panel1 is clCream", "%.0f%% of its inside" % (ratio * 100))

    # The 16 x 16 picture stretched to the 32 x 32 image: four coloured squares.
    ix, iy, _, _ = rects["Image1"]
    for name, dx, dy, colour in (("red", 8, 8, (255, 0, 0)), ("green", 24, 8, (0, 160, 0)),
                                 ("blue", 8, 24, (0, 0, 255)), ("yellow", 24, 24, (255, 255, 0))):
        got = image.at(ix + dx, iy + dy)
        c.check(near(got, colour, 10), "Image1 %s quarter" % name, "pixel %s" % (got,))

    # The memo on the active page writes in its own colour, clNavy.
    def navy(p):
        return p[2] >= 90 and p[0] <= 60 and p[1] <= 60

    navies = sum(1 for x, y in image.points(rects["PageControl1"]) if navy(image.at(x, y)))
    c.check(navies >= 30, "Memo1 on the active page draws navy text", "%d navy pixels" % navies)

    # Group boxes draw their frame from the middle of the caption line, above
    # the children placed below the caption.
    for name in ("RadioGroup1", "GroupBox1"):
        gx, gy, gw, gh = rects[name]
        column = gx + gw - 5
        edge = next((y for y in range(gy, gy + gh) if not near(image.at(column, y), MONEY_GREEN)), None)
        c.check(edge is not None and edge - gy <= 10, "%s frame starts in the caption line" % name,
                "top edge %s pixels below the box's top" % (None if edge is None else edge - gy))

    # Dark text in the status bar's panels and on the button.
    def dark(p):
        return max(p) <= 90

    for name in ("StatusBar1", "Button1", "CheckBox1", "RadioGroup1", "GroupBox1", "ComboBox1", "ListBox1"):
        darks = sum(1 for x, y in image.points(rects[name], inset=2) if dark(image.at(x, y)))
        c.check(darks >= 20, "%s shows dark text" % name, "%d dark pixels" % darks)

    print("%d check(s) failed" % c.failures if c.failures else "all checks passed")
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
