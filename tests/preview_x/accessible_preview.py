"""Reads the preview window of PreviewUnderX through AT-SPI.

    accessible_preview.py <log of PreviewUnderX> <pid of PreviewUnderX>

Finds the program's application on the accessibility bus and lists every
accessible object of its windows (role, name, place on the screen). Checks
that each toolbar button the program logged ("item" lines) is a button
named by its hint (or, without one, its caption) at the logged place, and
that there are no other buttons (the toolbar's spacers are not announced);
that the zoom and page boxes ("box" lines) are text objects named "Zoom"
and "Page" at the logged places, whose text reads what the boxes show and,
set through AT-SPI, is taken as typed (the program logs the new zoom and
page); and that each node of the outline tree (the last "nodes" line) is an
object named by the node's text inside the tree's logged place ("outline"
line). Exits with 1 when a check fails.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
from atspi_tree import WAIT_LIMIT, Checks, Node, collect, find_application, near_box, read_application  # noqa: E402

TOLERANCE = 3  # pixels
BUTTON_ROLES = ("push button", "push button menu", "toggle button")
TEXT_ROLES = ("text", "entry")
BOX_NAMES = {"zoom": "Zoom", "page": "Page"}


def read_log(path):
    items, nodes, outline, boxes = [], [], None, {}
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split(" ")
            if parts[0] == "box":
                # box <page|zoom> l t r b <text>
                boxes[parts[1]] = (tuple(int(v) for v in parts[2:6]), " ".join(parts[6:]))
            elif parts[0] == "item":
                # item <action> <name> l t r b enabled checked; the last line
                # of an action wins.
                items = [i for i in items if i[0] != parts[1]]
                items.append((parts[1], parts[2].replace("_", " "), tuple(int(v) for v in parts[3:7])))
            elif parts[0] == "nodes":
                text = line.rstrip("\n")[len("nodes "):]
                nodes = [n.lstrip("+") for n in text.split("|")] if text else []
            elif parts[0] == "outline":
                outline = tuple(int(v) for v in parts[1:5])
    return items, nodes, outline, boxes


def wait_until(test):
    """Whether test() answers true within the wait limit."""
    deadline = time.monotonic() + WAIT_LIMIT
    while True:
        if test():
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)


def wait_for_line(path, pattern):
    """Whether a line of the log matches pattern within the wait limit."""
    def logged():
        with open(path) as f:
            return any(re.search(pattern, line) for line in f)
    return wait_until(logged)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    items, tree_nodes, outline, boxes = read_log(argv[1])
    pid = int(argv[2])

    wanted = set(n for n in tree_nodes if n)
    nodes = read_application(pid, lambda nodes: wanted <= set(n.name for n in nodes))
    if nodes is None:
        return 1

    check = Checks()

    def near(rect, box):
        return near_box(rect, box, TOLERANCE)

    def inside(rect, box):
        return rect is not None and box is not None and rect[2] > 0 and rect[3] > 0 and \
            box[0] <= rect[0] and rect[0] + rect[2] <= box[2] + TOLERANCE and \
            box[1] <= rect[1] and rect[1] < box[3]

    check(len(items) >= 9, "the program logged the toolbar's buttons", str(len(items)))
    for action, name, box in items:
        found = [n for n in nodes if n.role in BUTTON_ROLES and n.name == name]
        check(len(found) == 1 and near(found[0].rect, box), "button %r (action %s) at %s" % (name, action, box),
              ", ".join("%s %s" % (n.role, n.rect) for n in found) or "not found")

    buttons = sorted(n.name for n in nodes if n.role in BUTTON_ROLES)
    check(buttons == sorted(name for _, name, _ in items), "the buttons are the logged ones and no others",
          ", ".join(repr(b) for b in buttons))

    # The boxes: named text objects whose text reads and takes what the box shows.
    check(sorted(boxes) == sorted(BOX_NAMES), "the program logged the zoom and page boxes", str(sorted(boxes)))
    texts = {}
    for acc, node in collect(find_application(pid), lambda acc, depth: (acc, Node(acc, depth))):
        if node.role in TEXT_ROLES and node.name in BOX_NAMES.values():
            texts.setdefault(node.name, []).append((acc, node))
    for key, (box, shown) in sorted(boxes.items()):
        found = texts.get(BOX_NAMES[key], [])
        check(len(found) == 1 and near(found[0][1].rect, box) and found[0][1].text == shown,
              "%s box named %r at %s reads %r" % (key, BOX_NAMES[key], box, shown),
              ", ".join("%s %r %s" % (n.role, n.text, n.rect) for _, n in found) or "not found")
    # Set through AT-SPI, a text is taken as typed: 150 becomes the zoom
    # (and reads 150%), 2 the page shown.
    for key, typed, logged, reads in (("zoom", "150", r"^state page=\d+ zoom=150 ", "150%"),
                                      ("page", "2", r"^state page=2 ", "2")):
        found = texts.get(BOX_NAMES[key], [])
        if len(found) != 1:
            continue
        acc = found[0][0]
        try:
            acc.queryEditableText().setTextContents(typed)
        except Exception as e:  # no editable text
            check(False, "%s box takes %r through AT-SPI" % (key, typed), str(e))
            continue
        taken = wait_for_line(argv[1], logged)
        wait_until(lambda: acc.queryText().getText(0, -1) == reads)
        text = acc.queryText().getText(0, -1)
        check(taken and text == reads, "%s box takes %r through AT-SPI and reads %r" % (key, typed, reads),
              "logged %s, reads %r" % ("yes" if taken else "no", text))

    check(len(wanted) >= 4, "the program logged the outline's nodes", str(tree_nodes))
    for text in sorted(wanted):
        found = [n for n in nodes if n.name == text and n.role not in BUTTON_ROLES]
        check(any(inside(n.rect, outline) for n in found), "outline node %r inside %s" % (text, outline),
              ", ".join("%s %s" % (n.role, n.rect) for n in found) or "not found")

    return check.summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
