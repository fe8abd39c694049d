"""Drives the preview's text search in the real wizard under X, as a user
does: pointer clicks and keys sent with xdotool, the controls found through
AT-SPI, the highlights found on screenshots.

    search_drive.py <pid of cenapeci> <form file> <folder>

Makes a quote of two pages (two doors and 22 firebrick rows, with
quote_drive.py's steps), opens its preview over the whole screen and shows
the find-text pane with the toolbar's text-search button. Finds "dinara"
with Show All on (the quote's layout starts the pane so): the status bar,
read through AT-SPI, counts the hits, and exactly that many places of the
page shown are painted in the highlight colour (the colour the find added,
against the page cleared with Done). Then Show All goes off in the pane's
menu and, from page 1, Next walks the hits of "TOPLOKALJ" (in the header,
the signature and every page's footer) one at a time, each alone in the
highlight colour, the status bar counting along, across both pages. On
the way the pane is read as a screen reader reads it (its text box and
buttons named, with their roles and actions; the tree printed), the first
Next is pressed through AT-SPI, and at the end the zoom buttons are read as
toggle buttons and Page Width is toggled through AT-SPI.
Screenshots (search-*.png) go to the folder. Exits 1 with "FAIL: ..." when
a step does not have its effect.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import quote_drive as qd  # noqa: E402
import screenshot_image  # noqa: E402
from atspi_tree import WAIT_LIMIT, Node, collect  # noqa: E402
from quote_drive import Failure, fail, xdo  # noqa: E402

WORD = "dinara"
# The zooms whose highlights are checked on the screen, each with a character
# to find that stands between other letters on the part of page 1 shown
# there (at 250 % the view holds the date and the first rows, no point).
ZOOM_FINDS = ((70, "."), (140, "."), (250, "-"))
# Darker than this (the sum of red, green and blue) is a letter's ink: at
# least half covered (a letter's smoothed edge may reach a pixel into the
# next letter's place).
INK = 3 * 128
# A word on every page, for the walk from hit to hit.
WALK_WORD = "TOPLOKALJ"
# Firebrick rows chosen: with the doors, more than one page holds.
ROWS = 22


def preview_nodes(w, preview):
    w.refresh()
    window = [n for n in w.windows() if n.name == preview.name][0]
    return window, qd.in_window(w, window)


def status(w, preview):
    """The status bar's two panels: the page, and the hits."""
    _, nodes = preview_nodes(w, preview)
    labels = [n for n in nodes if n.role == "label"]
    if len(labels) < 2:
        fail("the status bar has no two panels: %s" % [str(n) for n in labels])
    return labels[0].name, labels[1].name


def pane_parts(w, preview):
    """The pane's text box, its four arrow buttons (left to right), Find
    Text and Done."""
    _, nodes = preview_nodes(w, preview)
    find = [n for n in nodes if n.role == "push button" and n.name == "Find Text"]
    if len(find) != 1:
        fail("the find-text pane is not showing")
    find = find[0]
    box = [n for n in nodes if n.role == "text" and n.rect[2] > 0 and n.rect[1] < find.rect[1] and
           n.rect[0] <= find.rect[0] + 5 and n.name != "Zoom" and n.name != "Page"][0]
    arrows = sorted([n for n in nodes if n.rect[1] > box.rect[1] + box.rect[3] - 2 and n.rect[1] < find.rect[1] and
                     n.rect[2] == 23], key=lambda n: n.rect[0])
    done = [n for n in nodes if n.role == "push button" and n.rect[1] == find.rect[1] and n is not find][0]
    return box, arrows, find, done


# The pane's text box by its name, its buttons by theirs, left to right and
# top to bottom.
BOX_NAME = "Enter the text to find"
PANE_BUTTONS = ("Find First", "Find Prior", "Find Next", "Find Last", "Find Text", "Done")
ZOOM_BUTTONS = ("Whole Page", "Page Width", "100 %")


def pane_tree(w, preview):
    """The pane's accessible objects as the AT-SPI reader reads them (the
    pane holds the text box), printed: pairs of accessible and node."""
    box, _, _, _ = pane_parts(w, preview)
    pairs = collect(box.acc.parent, lambda acc, depth: (acc, Node(acc, depth)))
    print("the find-text pane over AT-SPI:")
    for _, n in pairs:
        print(n)
    return pairs


def check_pane_accessible(w, preview):
    """A screen reader's view of the pane: the text box named by its hint,
    every button named by its hint or caption, a push button that offers
    its press while it takes clicks, and nothing nameless. Answers the
    pairs of pane_tree."""
    pairs = pane_tree(w, preview)
    nodes = [n for _, n in pairs]
    boxes = [n for n in nodes if n.role == "text" and n.name == BOX_NAME]
    if len(boxes) != 1:
        fail("the pane has %d text boxes named %r" % (len(boxes), BOX_NAME))
    for name in PANE_BUTTONS:
        found = [n for n in nodes if n.role == "push button" and n.name == name]
        if len(found) != 1:
            fail("the pane has %d push buttons named %r" % (len(found), name))
        if found[0].enabled != ("Press" in found[0].actions):
            fail("%r offers %s while %s" % (name, found[0].actions, "enabled" if found[0].enabled else "disabled"))
    nameless = [str(n) for n in nodes[1:] if not n.name or n.role == "filler"]
    if nameless:
        fail("nameless objects in the pane: %s" % nameless)
    print("PASS the pane's text box and buttons are named, with their roles and actions")
    return pairs


def press_through_atspi(pairs, name):
    """Runs the Press action of the pane's button named name."""
    acc = [a for a, n in pairs if n.role == "push button" and n.name == name][0]
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("%r offers no Press: %s" % (name, names))
    action.doAction(names.index("Press"))


def check_zoom_toggles(w, preview):
    """The zoom buttons are toggle buttons: each offers Toggle, the one in
    force reads checked; Page Width toggled through AT-SPI becomes the
    checked one."""
    window, _ = preview_nodes(w, preview)
    pairs = [(a, n) for a, n in collect(window.acc, lambda acc, depth: (acc, Node(acc, depth)))
             if n.role == "push button" and n.name in ZOOM_BUTTONS]
    print("the zoom buttons over AT-SPI:")
    for _, n in pairs:
        print(n)
    if sorted(n.name for _, n in pairs) != sorted(ZOOM_BUTTONS) or any("Toggle" not in n.actions for _, n in pairs):
        fail("the zoom buttons are no toggle buttons: %s" % [str(n) for _, n in pairs])
    acc = [a for a, n in pairs if n.name == "Page Width"][0]
    action = acc.queryAction()
    action.doAction([action.getName(i) for i in range(action.nActions)].index("Toggle"))

    def page_width_checked():
        window, _ = preview_nodes(w, preview)
        now = [n for n in collect(window.acc) if n.role == "push button" and n.name in ZOOM_BUTTONS]
        return [n.name for n in now if n.checked] == ["Page Width"]
    w.wait("Page Width toggled through AT-SPI did not become the checked zoom button", page_width_checked)
    print("PASS the zoom buttons are toggle buttons; Page Width toggled through AT-SPI is checked")


def viewer_area(w, preview):
    """The page viewer's box: the largest filler right of the left column."""
    _, nodes = preview_nodes(w, preview)
    fillers = [n for n in nodes if n.role == "filler" and n.rect[2] > 200 and n.rect[3] > 200]
    return max(fillers, key=lambda n: (n.depth, n.rect[2] * n.rect[3])).rect


def blobs(before, after, area):
    """The places the find painted: pixels of the page that changed to the
    colour most of the changed pixels took, grouped into connected blobs."""
    x0, y0, width, height = area
    # The part of the page on the screen.
    width = min(width, after.width - x0)
    height = min(height, after.height - y0)
    changed = {}
    for y in range(y0, y0 + height):
        for x in range(x0, x0 + width):
            a = after.at(x, y)
            if a != before.at(x, y):
                changed[(x, y)] = a
    if not changed:
        return None, []
    counts = {}
    for colour in changed.values():
        counts[colour] = counts.get(colour, 0) + 1
    colour = max(counts, key=counts.get)
    return colour, groups_of({p for p, c in changed.items() if c == colour})


def groups_of(left):
    """Connected groups of pixels as boxes (x, y, width, height, pixels),
    top to bottom."""
    groups = []
    while left:
        stack = [left.pop()]
        group = []
        while stack:
            x, y = stack.pop()
            group.append((x, y))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    q = (x + dx, y + dy)
                    if q in left:
                        left.remove(q)
                        stack.append(q)
        xs = [p[0] for p in group]
        ys = [p[1] for p in group]
        groups.append((min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, len(group)))

    # Boxes that touch are one hit: the letters drawn over the colour cut
    # a hit's colour apart (the inside of an "a", a row of letters).
    def touch(g, h):
        return g[0] <= h[0] + h[2] + 1 and h[0] <= g[0] + g[2] + 1 and \
            g[1] <= h[1] + h[3] + 1 and h[1] <= g[1] + g[3] + 1
    merged = True
    while merged:
        merged = False
        for i in range(len(groups)):
            for j in range(i + 1, len(groups)):
                g, h = groups[i], groups[j]
                if touch(g, h):
                    x, y = min(g[0], h[0]), min(g[1], h[1])
                    groups[i] = (x, y, max(g[0] + g[2], h[0] + h[2]) - x, max(g[1] + g[3], h[1] + h[3]) - y,
                                 g[4] + h[4])
                    del groups[j]
                    merged = True
                    break
            if merged:
                break
    return sorted(groups, key=lambda g: (g[1], g[0]))


def highlights(picture, area, colour):
    """The places of the page painted in the highlight colour."""
    x0, y0, width, height = area
    width = min(width, picture.width - x0)
    height = min(height, picture.height - y0)
    return groups_of({(x, y) for y in range(y0, y0 + height) for x in range(x0, x0 + width)
                      if picture.at(x, y) == colour})


def find_word(w, preview, word):
    box, _, _, _ = pane_parts(w, preview)
    w.click(box)
    xdo("key", "ctrl+a")
    xdo("type", "--delay", 30, word)
    xdo("key", "Return")


def wait_found(w, preview, pattern, what):
    text = []

    def shows():
        text[:] = [status(w, preview)[1]]
        return re.match(pattern, text[0]) is not None
    try:
        w.wait(what, shows)
    except Failure:
        fail("%s: the status bar reads %r" % (what, text[0] if text else None))
    return text[0]


def shot(w, name):
    w.shot(name)
    return screenshot_image.Image(os.path.join(w.folder, name + ".png"))


def rows_of(picture, area):
    """The pixels of the page viewer's box, row by row."""
    x0, y0, width, height = area
    width = min(width, picture.width - x0)
    height = min(height, picture.height - y0)
    return [picture.pixels[((y0 + y) * picture.width + x0) * 3:((y0 + y) * picture.width + x0 + width) * 3]
            for y in range(height)]


def settled_shot(w, name, area):
    """A screenshot once the page viewer has painted what it shows: taken
    again until two in a row show the same pixels in its box (up to the wait
    limit)."""
    deadline = time.monotonic() + WAIT_LIMIT
    last = shot(w, name)
    while True:
        now = shot(w, name)
        if rows_of(now, area) == rows_of(last, area):
            return now
        if time.monotonic() > deadline:
            fail("the page viewer did not stop changing within %g s (%s)" % (WAIT_LIMIT, name))
        last = now


def set_zoom(w, preview, percent):
    """Types the zoom into the toolbar's zoom box and waits until the box
    reads it. A click on the box begins its editing at the press and again
    at the release; on a busy machine the first key may arrive between the
    two and go to no edit. The zoom is typed behind a blank, which the box
    ignores, so that losing that key loses nothing, and the box is typed
    into again, at most three times, each try waiting a third of the limit
    for the box to read the zoom."""
    def shows():
        _, nodes = preview_nodes(w, preview)
        return [n.text for n in nodes if n.name == "Zoom"] == ["%d%%" % percent]

    for attempt in range(3):
        _, nodes = preview_nodes(w, preview)
        w.click([n for n in nodes if n.name == "Zoom"][0])
        xdo("key", "ctrl+a")
        xdo("type", "--delay", 30, " %d" % percent)
        xdo("key", "Return")
        deadline = time.monotonic() + WAIT_LIMIT / 3
        while time.monotonic() < deadline:
            try:
                w.refresh()
                if shows():
                    return
            except Failure:
                pass  # the tree was read while it changed: read it again
            time.sleep(0.15)
        print("typing %d into the zoom box did not take (try %d)" % (percent, attempt + 1))
    fail("the zoom box did not take %d %% after three tries of %g s" % (percent, WAIT_LIMIT / 3))


def ink_problems(picture, box):
    """What is wrong with the ink under a highlight box (x, y, width, height)
    of a search for a point or a hyphen, on the page without highlights: the
    box holds ink, and all of it lies in a band of rows no taller than a
    third of the box (points on the base line, hyphens in the middle); a
    letter or digit, whole or in part, reaches higher or lower."""
    x0, y0, width, height = box[:4]
    rows = [y for y in range(y0, y0 + height)
            if any(sum(picture.at(x, y)) < INK for x in range(x0, x0 + width))]
    if not rows:
        return ["no ink of a hit in it"]
    if (rows[-1] - rows[0] + 1) * 3 > height:
        return ["ink in rows %d to %d: a letter's" % (rows[0], rows[-1])]
    return []


def zoom_highlights(w, preview, theme):
    """At each zoom of ZOOM_FINDS, with Show All on: the page shown without
    highlights, then with every hit of the character; each highlight box
    holds its hits' ink whole and no other letter's ink. Screenshots
    search-zoom-<theme>-<zoom>[-clear].png."""
    for percent, char in ZOOM_FINDS:
        _, _, _, done = pane_parts(w, preview)
        if status(w, preview)[1]:
            w.click(done)
            w.wait("Done did not clear the search", lambda: status(w, preview)[1] == "")
        set_zoom(w, preview, percent)
        area = viewer_area(w, preview)
        name = "search-zoom-%s-%d" % (theme, percent)
        clean = settled_shot(w, name + "-clear", area)
        find_word(w, preview, char)
        found = wait_found(w, preview, r"Found (\d+)", "Enter found no %r at %d %%" % (char, percent))
        lit = settled_shot(w, name, area)
        colour, boxes = blobs(clean, lit, area)
        if not boxes:
            fail("%r at %d %%: no highlight painted in the view (%s)" % (char, percent, found))
        for box in boxes:
            problems = ink_problems(clean, box)
            if problems:
                fail("%r at %d %%, the highlight at %s: %s (%s.png)" % (char, percent, box[:4], "; ".join(problems),
                                                                        name))
        print("PASS %s %d %%: %d highlights of %r (%s) hold their hits' ink and no other letter's" %
              (theme, percent, len(boxes), char, found))


def one_page_quote(w):
    """The quote of the example's first step alone."""
    qd.step1(w)
    for caption in ("KORAK 2", "KORAK 3", "KORAK 4", "Cena kaljeve peci"):
        w.next(caption)


def two_page_quote(w):
    """A quote of more rows than one page holds: two doors and the first
    firebrick rows of the catalogue."""
    table = qd.catalogue(w.form)
    qd.step1(w)
    w.next("KORAK 2")
    for door in qd.DOORS:
        w.click_check(qd.dfmlayout.find(w.form, "CheckBox%d" % door).string("Caption"))
    w.next("KORAK 3")
    for n in range(1, ROWS + 1):
        qd.enter_quantity(w, table[n][1], "1")
    w.next("KORAK 4")
    w.next("Cena kaljeve peci")


def main(argv):
    pid, form_path, folder = int(argv[1]), argv[2], argv[3]
    # "zooms <theme>": only the highlights at each zoom, on a one-page quote.
    zooms_only = argv[4:5] == ["zooms"]
    theme = argv[5] if zooms_only else "office2003"
    w = qd.Wizard(pid, form_path, folder)
    try:
        t0 = time.monotonic()
        one_page_quote(w) if zooms_only else two_page_quote(w)
        print("the quote made in %.0f s" % (time.monotonic() - t0))
        preview = qd.open_preview(w, "search")
        # The window over the whole screen, the whole page in it.
        xdo("search", "--sync", "--name", "^%s$" % preview.name, "windowmove", 0, 0, "windowsize", 1280, 1000)
        window, _ = preview_nodes(w, preview)
        w.click(qd.button_in(w, window, ("Whole Page",)))
        window, _ = preview_nodes(w, preview)
        w.click(qd.button_in(w, window, ("Show the Find Text Toolbar",)))
        w.wait("the toolbar's button showed no find-text pane", lambda: pane_parts(w, preview))
        if zooms_only:
            zoom_highlights(w, preview, theme)
            return 0
        area = viewer_area(w, preview)
        settled_shot(w, "search-pane", area)

        # Show All (the quote's layout starts the pane with it): the count
        # of the hits found, each painted on the page shown; the page
        # cleared with Done gives the picture without them.
        find_word(w, preview, WORD)
        found = wait_found(w, preview, r"Found (\d+)", "Enter found no %r" % WORD)
        count = int(re.match(r"Found (\d+)", found).group(1))
        if "Show All" not in found:
            fail("the status does not name Show All: %r" % found)
        page = status(w, preview)[0]
        after = settled_shot(w, "search-show-all", area)
        _, arrows, _, done = pane_parts(w, preview)
        if any(a.enabled for a in arrows):
            fail("with Show All the arrow buttons take clicks")
        w.click(done)
        w.wait("Done did not clear the search", lambda: status(w, preview)[1] == "")
        clean = settled_shot(w, "search-cleared", area)
        colour, groups = blobs(clean, after, area)
        print("status %r on %r; highlight colour %s; painted %s" % (found, page, colour, groups[:10]))
        if len(groups) != count:
            fail("%d hits counted, %d places painted on %r: %s" % (count, len(groups), page, groups[:10]))
        print("PASS Show All: %s, %d hits painted on %s" % (found, count, page))

        # The highlights at other zooms, then the whole page again.
        zoom_highlights(w, preview, theme)
        _, _, _, done = pane_parts(w, preview)
        w.click(done)
        w.wait("Done did not clear the search", lambda: status(w, preview)[1] == "")
        window, _ = preview_nodes(w, preview)
        w.click(qd.button_in(w, window, ("Whole Page",)))
        w.wait("Whole Page did not show the page as before",
               lambda: rows_of(settled_shot(w, "search-cleared", area), area) == rows_of(clean, area))

        # Show All off in the pane's menu (a right click on the pane): the
        # hits one at a time, Next going from one to the next, page by page.
        box, arrows, find, done = pane_parts(w, preview)
        xdo("mousemove", box.rect[0] + box.rect[2] + 3, box.rect[1] + 3, "click", 3)
        w.wait("a right click on the pane opened no menu",
               lambda: any(n.name == "Show All" and n.showing for n in w.nodes))
        item = [n for n in w.nodes if n.name == "Show All" and n.showing][0]
        w.shot("search-menu")
        w.click(item)
        w.wait("the menu stayed open", lambda: not any(n.name == "Show All" and n.showing and n.role != "label"
                                                              for n in w.nodes))
        # From the first page, a word of every page's footer.
        window, _ = preview_nodes(w, preview)
        w.click(qd.button_in(w, window, ("First Page",)))
        w.wait("First Page did not show page 1", lambda: status(w, preview)[0].startswith("Page 1 "))
        find_word(w, preview, WALK_WORD)
        wait_found(w, preview, r"Found 1 of \d+", "Enter without Show All did not go to the first hit")
        # A screen reader's view of the pane with hits to walk; its Next
        # takes the first step below.
        pane = check_pane_accessible(w, preview)
        walked = []
        n = 1
        while True:
            text = status(w, preview)
            picture = settled_shot(w, "search-hit-%d" % n, area)
            painted = highlights(picture, area, colour)
            if len(painted) != 1:
                fail("hit %d (%r): %d places painted: %s" % (n, text, len(painted), painted[:10]))
            walked.append((text[0], painted[0][:2]))
            print("hit %d: %r, %r at %s" % (n, text[1], text[0], painted[0][:2]))
            total = int(re.match(r"Found %d of (\d+)" % n, text[1]).group(1))
            _, arrows, _, _ = pane_parts(w, preview)
            if total == n and "more" not in text[1]:
                break
            if not arrows[2].enabled:
                fail("Next does not take clicks at %r" % text[1])
            if n == 1:
                # Pressed through AT-SPI, as a screen reader does.
                press_through_atspi(pane, "Find Next")
            else:
                w.click(arrows[2])
            n += 1
            wait_found(w, preview, r"Found %d of \d+" % n, "Next did not go to hit %d" % n)
            if n == 2:
                print("PASS Find Next pressed through AT-SPI went to hit 2")
        if arrows[2].enabled or (n > 1 and not arrows[1].enabled):
            fail("at the last hit Next should be off and Prior on")
        if len(set(walked)) != len(walked):
            fail("Next came to a hit twice: %s" % walked)
        pages = [p for p, _ in walked]
        if pages != sorted(pages) or len(set(pages)) < 2:
            fail("the hits do not lie on more than one page in order: %s" % walked)
        print("PASS Next walks the %d hits one by one across %s" % (n, sorted(set(pages))))
        check_zoom_toggles(w, preview)
    except Failure as e:
        print("FAIL: %s" % e)
        w.shot("search-failure")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
