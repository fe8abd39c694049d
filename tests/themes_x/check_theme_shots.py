#!/usr/bin/env python3
"""Checks the theme gallery's screenshots against what the Default theme
draws in the classic look with the fixed system colours, probes the colours
the OfficeXP, Office2003, Whidbey and Aluminum themes give the toolbar, its
buttons and the popup menus (computed in theme_colours.py from the themes'
formulas), checks the low-colour screen and that every item's caption stays
readable with black-on-white and white-on-black system colours, and that a
theme switch at run time reached every themed window.

Usage: check_theme_shots.py <gallery log> <folder with theme-*.png>

The gallery log gives the screen rectangles (right and bottom exclusive) of
the toolbars' entries and of the popup menus' entries, per palette and
theme. Prints one line per failed probe and exits 1 when there is any.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "gui"))
sys.path.insert(0, here)
from screenshot_image import Image  # noqa: E402
import theme_colours as tc  # noqa: E402

FACE = (212, 208, 200)     # button face, 3-D light and menu colour of the fixed look
SHADOW = (128, 128, 128)   # button shadow and grey text
LIGHT = (255, 255, 255)    # button highlight, window, highlight text
DARK = (64, 64, 64)        # 3-D dark shadow
HIGHLIGHT = (10, 36, 106)  # selected menu line
BLACK = (0, 0, 0)
PROBE = (0x20, 0x80, 0x40)  # the view colour of the gallery's "Probe" theme

failures = []


def read_log(path):
    """The rectangles per (palette, theme): the gallery logs a rectangle only
    when it changes, so each section starts from the one before it."""
    sections, live = {}, {}
    palette, theme = "classic", None

    def close():
        if theme is not None:
            sections[(palette, theme)] = dict(live)

    for line in open(path):
        f = line.split()
        if len(f) >= 7 and f[0] in ("viewer", "pviewer"):
            live[(f[0], f[1], f[2])] = tuple(int(v) for v in f[3:7])
        elif len(f) == 6 and f[0] in ("bar", "popup"):
            live[(f[0], f[1])] = tuple(int(v) for v in f[2:6])
        elif len(f) == 2 and f[0] in ("current", "palette", "depth"):
            close()
            if f[0] == "current":
                theme = f[1]
            elif f[0] == "palette":
                palette = f[1]
            elif f[1] != "0":
                palette = "low-colour"
    close()
    return sections


def expect(shot, img, what, x, y, colour):
    got = img.at(x, y)
    if got != colour:
        failures.append("%s: %s at (%d, %d) is %s, not %s" % (shot, what, x, y, got, colour))


def dark(c):
    return max(c) < 80


def colours_in(img, r):
    return {img.at(x, y) for y in range(r[1], r[3]) for x in range(r[0], r[2])}


def sys_low(name):
    return tc.CLASSIC[name]


# What each theme draws, by palette: "classic" from the formulas over the
# fixed system colours, "low-colour" from the themes' low-colour columns
# (system colours only). Keys: fills and frames of the hot, pressed and
# checked buttons, the frame of the button whose menu is open, the popup's
# background and border, the selected menu line's fill and frame, and
# "bar": the colours of the toolbar's rows from its top (None: not probed).
def expect_office_xp(palette):
    if palette == "low-colour":
        s = sys_low
        return {"hot fill": s("Window"), "hot frame": s("Highlight"),
                "pressed fill": s("Highlight"), "pressed frame": s("Highlight"),
                "checked fill": s("Window"), "checked frame": s("Highlight"),
                "open frame": s("BtnText"), "open fill": s("BtnFace"),
                "popup": s("Window"), "popup frame": s("BtnText"),
                "menu hot fill": s("Window"), "menu hot frame": s("Highlight"),
                "image column": s("BtnFace"), "bar": lambda n: [s("BtnFace")] * n}
    c = tc.office_xp(tc.CLASSIC)
    return dict(c, **{"open frame": c["popup frame"], "open fill": c["toolbar"],
                      "bar": lambda n: [c["toolbar"]] * n})


def expect_office_2003(palette):
    if palette == "low-colour":
        e = expect_office_xp(palette)
        del e["image column"]
        del e["open fill"]
        return e
    c = tc.office_2003(tc.CLASSIC)
    # The toolbar's client rows carry the knee gradient from light to dark.
    return dict(c, **{"open frame": c["popup frame"],
                      "bar": lambda n: tc.knee_gradient(c["toolbar light"], c["toolbar dark"], n, c["knee"])})


def expect_whidbey(palette):
    # No low-colour mode: the same colours on every screen.
    c = tc.whidbey(tc.CLASSIC)
    # The band is grown by one row at the top and bottom (clipped away) and
    # filled with the stepped gradient from light to dark.
    return dict(c, **{"open frame": c["popup frame"],
                      "open fill": tc.blend(tc.CLASSIC["BtnFace"], tc.CLASSIC["Window"], 183),
                      "bar": lambda n: tc.stepped_gradient(c["light"], c["dark"], n + 2)[1:-1]})


def expect_aluminum(palette):
    c = tc.aluminum(tc.CLASSIC)
    e = dict(c, **{"open frame": c["popup frame"], "open fill": tc.blend(c["face"], c["popup"], 50),
                   "menu frame inset": 1, "bar": None})
    if palette == "low-colour":
        # A plain fill in place of the brushed metal.
        e["bar"] = lambda n: [c["face"]] * n
    return e


EXPECTED = {"OfficeXP": expect_office_xp, "Office2003": expect_office_2003, "Whidbey": expect_whidbey,
            "Aluminum": expect_aluminum}


def probe_theme(folder, prefix, rects, e):
    def shot(scene):
        return Image(os.path.join(folder, "theme-%s-%s.png" % (prefix, scene)))

    def mid(r):
        return (r[0] + r[2]) // 2, (r[1] + r[3]) // 2

    hot, pressed, menu = shot("hot"), shot("pressed"), shot("menu")
    # Buttons: a one-pixel frame on the left edge, the fill right inside it.
    for img, scene, caption, state in ((hot, "hot", "Hot", "hot"), (pressed, "pressed", "Pressed", "pressed"),
                                       (hot, "hot", "Checked", "checked")):
        r = rects[("viewer", "Bar", caption)]
        _, cy = mid(r)
        expect(prefix + "-" + scene, img, caption + " frame", r[0], cy, e[state + " frame"])
        expect(prefix + "-" + scene, img, caption + " fill", r[0] + 1, cy, e[state + " fill"])
    if e["bar"]:
        b = rects[("bar", "Bar")]
        x = rects[("viewer", "Bar", "Normal")][0] + 2
        for y, colour in zip(range(b[1], b[3]), e["bar"](b[3] - b[1])):
            expect(prefix + "-hot", hot, "toolbar background row %d" % (y - b[1]), x, y, colour)
    # The button whose menu is open, the popup and the selected line.
    r = rects[("viewer", "Bar", "Menu")]
    expect(prefix + "-menu", menu, "Menu (open) frame", r[0], mid(r)[1], e["open frame"])
    if "open fill" in e:
        expect(prefix + "-menu", menu, "Menu (open) fill", r[0] + 1, mid(r)[1], e["open fill"])
    p, plain = rects[("popup", "1")], rects[("pviewer", "1", "Plain")]
    expect(prefix + "-menu", menu, "popup border", p[0], mid(plain)[1], e["popup frame"])
    expect(prefix + "-menu", menu, "popup background", plain[2] - 3, plain[1] + 2, e["popup"])
    if "image column" in e:
        expect(prefix + "-menu", menu, "menu image column", plain[0] + 2, mid(plain)[1], e["image column"])
    r = rects[("pviewer", "2", "Inner_one")]
    inset = e.get("menu frame inset", 2)
    expect(prefix + "-menu", menu, "selected line frame", r[2] - inset, mid(r)[1], e["menu hot frame"])
    expect(prefix + "-menu", menu, "selected line top frame", r[2] - 4, r[1], e["menu hot frame"])
    expect(prefix + "-menu", menu, "selected line fill", r[2] - 4, r[1] + 2, e["menu hot fill"])


def caption_pixels(img, r):
    """The pixels of a rectangle that differ clearly (by 40 or more in some
    channel) from the most common colour of their row: the caption's text,
    whatever the fill or gradient behind it."""
    found = 0
    for y in range(r[1], r[3]):
        row = [img.at(x, y) for x in range(r[0], r[2])]
        back = max(set(row), key=row.count)
        found += sum(1 for c in row if max(abs(a - b) for a, b in zip(c, back)) >= 40)
    return found


def check_readable(folder, prefix, rects):
    """Every item state the gallery shows keeps its caption readable: inside
    the item (clear of its frame and, in menus, of the image column and the
    submenu arrow) some pixels differ clearly from the fill behind them."""
    bar = lambda c: rects[("viewer", "Bar", c)]  # noqa: E731
    line = lambda level, c: rects[("pviewer", level, c)]  # noqa: E731
    cases = (("hot", "normal", bar("Normal"), False), ("hot", "hot", bar("Hot"), False),
             ("pressed", "pressed", bar("Pressed"), False), ("hot", "checked", bar("Checked"), False),
             ("hot", "disabled", bar("Disabled"), False), ("menu", "popup open", bar("Menu"), False),
             ("menu", "popup normal", line("1", "Plain"), True),
             ("menu", "popup checked", line("1", "Ticked"), True),
             ("menu", "popup selected", line("2", "Inner_one"), True),
             ("menu", "popup disabled", line("2", "Off"), True))
    shots = {}
    for scene, state, r, in_menu in cases:
        if scene not in shots:
            path = os.path.join(folder, "theme-%s-%s.png" % (prefix, scene))
            shots[scene] = Image(path)
        inner = (r[0] + 24, r[1] + 3, r[2] - 14, r[3] - 3) if in_menu else (r[0] + 3, r[1] + 3, r[2] - 3, r[3] - 3)
        n = caption_pixels(shots[scene], inner)
        if n < 20:
            failures.append("%s-%s: the caption of the %s item is not readable (%d text pixels)"
                            % (prefix, scene, state, n))


def main():
    log, folder = sys.argv[1], sys.argv[2]
    sections = read_log(log)
    rects = sections[("classic", "Default")]

    def shot(name):
        return Image(os.path.join(folder, "theme-%s.png" % name))

    def v(bar, caption):
        return rects[("viewer", bar, caption)]

    def pv(level, caption):
        return rects[("pviewer", level, caption)]

    def mid(r):
        return (r[0] + r[2]) // 2, (r[1] + r[3]) // 2

    # ---- the toolbars at rest ----
    rest = shot("Default-rest")
    for bar, caption in (("Bar", "Normal"), ("Float", "One")):
        r = v(bar, caption)
        expect("rest", rest, bar + " " + caption + " (no edge, toolbar colour)", r[0], r[1] + 1, FACE)
    if not any(dark(c) for c in colours_in(rest, v("Bar", "Normal"))):
        failures.append("rest: the caption of Normal is not drawn in the button text colour")
    # A checked button: sunken outer edge, its inside dithered from the toolbar colour and white.
    r = v("Bar", "Checked")
    cx, cy = mid(r)
    expect("rest", rest, "Checked left edge", r[0], cy, SHADOW)
    expect("rest", rest, "Checked top edge", cx, r[1], SHADOW)
    expect("rest", rest, "Checked right edge", r[2] - 1, cy, LIGHT)
    expect("rest", rest, "Checked bottom edge", cx, r[3] - 1, LIGHT)
    row = [rest.at(x, r[1] + 1) for x in range(r[0] + 1, r[0] + 7)]
    if set(row) != {FACE, LIGHT} or any(a == b for a, b in zip(row, row[1:])):
        failures.append("rest: Checked is not dithered inside: %s" % row)
    # A disabled button: a grey caption over a highlight copy one pixel down
    # and right (the text is smoothed, so its pixels are mixes): nothing
    # dark, shadow grey, and pixels lighter than the face.
    found = colours_in(rest, v("Bar", "Disabled"))
    if any(dark(c) for c in found) or SHADOW not in found or not any(min(c) > 235 for c in found):
        failures.append("rest: the caption of Disabled is not embossed")
    # Separators: an etched line one pixel left of the middle (shadow, then highlight).
    for bar in ("Bar", "Float"):
        r = v(bar, "-")
        x = (r[0] + r[2]) // 2 - 1
        y = (r[1] + r[3]) // 2
        expect("rest", rest, bar + " separator shadow", x, y, SHADOW)
        expect("rest", rest, bar + " separator highlight", x + 1, y, LIGHT)
        expect("rest", rest, bar + " separator left of line", x - 1, y, FACE)
        expect("rest", rest, bar + " separator right of line", x + 2, y, FACE)

    # ---- hot and pressed ----
    hot = shot("Default-hot")
    r = v("Bar", "Hot")
    cx, cy = mid(r)
    expect("hot", hot, "Hot left edge (raised)", r[0], cy, LIGHT)
    expect("hot", hot, "Hot top edge (raised)", cx, r[1], LIGHT)
    expect("hot", hot, "Hot right edge (raised)", r[2] - 1, cy, SHADOW)
    expect("hot", hot, "Hot bottom edge (raised)", cx, r[3] - 1, SHADOW)
    expect("rest", rest, "Hot at rest has no edge", r[0], cy, FACE)
    pressed = shot("Default-pressed")
    r = v("Bar", "Pressed")
    cx, cy = mid(r)
    expect("pressed", pressed, "Pressed left edge (sunken)", r[0], cy, SHADOW)
    expect("pressed", pressed, "Pressed right edge (sunken)", r[2] - 1, cy, LIGHT)
    expect("pressed", pressed, "Pressed inside", r[0] + 1, r[1] + 1, FACE)

    # ---- the edit items ----
    # The field is filled with the window colour; hot, the frame gets a
    # sunken outer edge (shadow at the left, outside the toolbar-colour frame).
    def field_left(img, r):
        y = (r[1] + r[3]) // 2
        x = r[2] - 4
        while x > r[0] and img.at(x - 1, y) == LIGHT:
            x -= 1
        return x, y

    edithot = shot("Default-edithot")
    r = v("Bar", "Edit")
    x, y = field_left(rest, r)
    expect("rest", rest, "Edit frame outside the field", x - 1, y, FACE)
    expect("rest", rest, "Edit frame outer pixel", x - 2, y, FACE)
    x, y = field_left(edithot, r)
    expect("edithot", edithot, "Edit frame (toolbar colour)", x - 1, y, FACE)
    expect("edithot", edithot, "Edit frame sunken edge", x - 2, y, SHADOW)
    on = sum(1 for y in range(r[1], r[3]) for x in range(r[0], r[2]) if rest.at(x, y) == LIGHT)
    d = v("Float", "Off_edit")
    off = sum(1 for y in range(d[1], d[3]) for x in range(d[0], d[2]) if rest.at(x, y) == LIGHT)
    if not on or off * (r[2] - r[0]) * 2 > on * (d[2] - d[0]):
        failures.append("rest: the disabled edit field is filled like an enabled one (%d vs %d white)" % (off, on))

    # ---- the popup menu and its submenu ----
    menu = shot("Default-menu")
    for level in ("1", "2"):
        p = rects[("popup", level)]
        cx, cy = mid(p)
        # Raised edge: light and highlight outside-in at the top left, dark
        # shadow and shadow at the bottom right, then the menu colour.
        expect("menu", menu, "popup %s top outer" % level, cx, p[1], FACE)
        expect("menu", menu, "popup %s top inner" % level, cx, p[1] + 1, LIGHT)
        expect("menu", menu, "popup %s left inner" % level, p[0] + 1, cy, LIGHT)
        expect("menu", menu, "popup %s bottom outer" % level, cx, p[3] - 1, DARK)
        expect("menu", menu, "popup %s bottom inner" % level, cx, p[3] - 2, SHADOW)
        expect("menu", menu, "popup %s right outer" % level, p[2] - 1, cy, DARK)
        expect("menu", menu, "popup %s right inner" % level, p[2] - 2, cy, SHADOW)
        expect("menu", menu, "popup %s menu-colour frame" % level, cx, p[1] + 2, FACE)
    # The line under the pointer's path: More is selected, its submenu open.
    r = pv("1", "More")
    w, h = r[2] - r[0], r[3] - r[1]
    # Submenu arrow: a filled triangle (X, Y-3), (X, Y+3), (X+3, Y) with
    # X = width - (2 * 13) div 3 - 2 and Y = height div 2, in the highlight
    # text colour on a selected line.
    ax, ay = r[0] + w - (2 * 13) // 3 - 2, r[1] + h // 2
    expect("menu", menu, "More selected", ax - 2, r[1] + 1, HIGHLIGHT)
    for dx, dy in ((0, -3), (0, 3), (0, 0), (3, 0), (1, 0)):
        expect("menu", menu, "More arrow point (%+d, %+d)" % (dx, dy), ax + dx, ay + dy, LIGHT)
    for dx, dy in ((-1, 0), (4, 0), (0, -4), (0, 4)):
        expect("menu", menu, "beside the More arrow (%+d, %+d)" % (dx, dy), ax + dx, ay + dy, HIGHLIGHT)
    expect("menu", menu, "Plain not selected", pv("1", "Plain")[2] - 2, pv("1", "Plain")[1] + 1, FACE)
    r = pv("2", "Inner_one")
    expect("menu", menu, "Inner one selected", r[2] - 2, r[1] + 1, HIGHLIGHT)
    if any(dark(c) for c in colours_in(menu, pv("2", "Off"))):
        failures.append("menu: the disabled entry Off has black pixels")
    # The menu separator: etched, at y = height div 2 - 1, 12 pixels in at both ends.
    r = pv("1", "-")
    y = r[1] + (r[3] - r[1]) // 2 - 1
    expect("menu", menu, "menu separator shadow", (r[0] + r[2]) // 2, y, SHADOW)
    expect("menu", menu, "menu separator highlight", (r[0] + r[2]) // 2, y + 1, LIGHT)
    expect("menu", menu, "menu separator start", r[0] + 12, y, SHADOW)
    expect("menu", menu, "menu separator before its start", r[0] + 11, y, FACE)
    expect("menu", menu, "menu separator end", r[2] - 13, y, SHADOW)
    expect("menu", menu, "menu separator after its end", r[2] - 12, y, FACE)
    # A checked line without image: a check mark (button text) in its image column.
    ticked, plain = pv("1", "Ticked"), pv("1", "Plain")
    column = lambda r: (r[0], r[1], r[0] + 20, r[3])  # noqa: E731
    if BLACK not in colours_in(menu, column(ticked)):
        failures.append("menu: no check mark beside Ticked")
    if any(dark(c) for c in colours_in(menu, column(plain))):
        failures.append("menu: a mark beside Plain")

    # ---- the switch at run time ----
    # Every themed window shows the new theme, none keeps the old one.
    for name, colour in (("Probe-rest", PROBE), ("Default-back", FACE)):
        img = shot(name)
        for bar, caption in (("Bar", "Normal"), ("Float", "One")):
            r = v(bar, caption)
            expect(name, img, bar + " background", r[0] + 1, r[1] + 1, colour)
        b = rects[("bar", "Bar")]
        expect(name, img, "Bar background at its end", b[2] - 1, b[1] + 1, colour)
    probe_menu = shot("Probe-menu")
    r = pv("1", "Plain")
    expect("Probe-menu", probe_menu, "popup background", r[2] - 2, r[1] + 1, PROBE)
    r = pv("2", "Inner_two")
    expect("Probe-menu", probe_menu, "submenu background", r[2] - 2, r[1] + 1, PROBE)

    # ---- the other themes, each palette ----
    for (palette, theme), r in sorted(sections.items()):
        if theme == "Probe":
            continue
        prefix = theme if palette == "classic" else "%s-%s" % (theme, palette)
        if theme in EXPECTED and palette in ("classic", "low-colour"):
            probe_theme(folder, prefix, r, EXPECTED[theme](palette))
        check_readable(folder, prefix, r)

    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
