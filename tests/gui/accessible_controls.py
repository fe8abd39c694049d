"""Reads the "every control" form through AT-SPI and checks what it shows.

    accessible_controls.py <form.dfm> <pid of the program showing it>

Finds the program's application on the accessibility bus, lists every
accessible object of its window (role, accessible name or the text of
editable text, place on the screen, checked state), then checks the main
controls: each found with its role and text, at the form's Left/Top plus the
control's offset as the text form gives them (within a few pixels). Exits
with 1 when a check fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dfmlayout  # noqa: E402
from atspi_tree import Checks, read_application  # noqa: E402

TOLERANCE = 3  # pixels


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    form = dfmlayout.load(argv[1])
    pid = int(argv[2])

    # Read until the tree holds the page tabs (among the last controls made).
    nodes = read_application(pid, lambda nodes: any(n.role == "page tab" for n in nodes))
    if nodes is None:
        return 1

    check = Checks()

    def lookup(role, label):
        found = [n for n in nodes if n.role == role and n.label() == label]
        return found[0] if len(found) == 1 else None, len(found)

    def near(rect, x, y):
        return rect is not None and abs(rect[0] - x) <= TOLERANCE and abs(rect[1] - y) <= TOLERANCE

    # The window, named after the form's caption, at the form's Left/Top.
    caption = form.string("Caption")
    windows = [n for n in nodes if n.depth == 1 and n.name == caption]
    check(len(windows) == 1 and near(windows[0].rect, form.int("Left"), form.int("Top")),
          "window %r at (%d, %d)" % (caption, form.int("Left"), form.int("Top")),
          str(windows[0].rect) if windows else "not found")

    # Controls: (component, role, text property, checked or None).
    controls = [
        ("Label1", "label", "Caption", None),
        ("Edit1", "text", "Text", None),
        ("Button1", "push button", "Caption", None),
        ("CheckBox1", "check box", "Caption", True),
        ("RadioButton1", "radio button", "Caption", True),
        ("ComboBox1", "combo box", "Text", None),
        ("CheckBox2", "check box", "Caption", False),
        ("Edit3", "text", "Text", None),
        # Group boxes, and the panel that paints itself, named by their caption.
        ("RadioGroup1", "panel", "Caption", None),
        ("GroupBox1", "panel", "Caption", None),
        ("Panel1", "panel", "Caption", None),
    ]
    for component, role, prop, checked in controls:
        obj = dfmlayout.find(form, component)
        label = obj.string(prop)
        x, y, _, _ = dfmlayout.screen_rect(form, component)
        node, count = lookup(role, label)
        what = "%s: %s %r at (%d, %d)" % (component, role, label, x, y)
        if node is None:
            check(False, what, "found %d times" % count)
            continue
        ok = near(node.rect, x, y) and node.showing
        if checked is not None:
            ok = ok and node.checked == checked
        check(ok, what, "%s%s" % (node.rect, " checked" if node.checked else ""))

    # The radio group's items: radio buttons inside the group's bounds, the
    # ItemIndex one checked.
    group = dfmlayout.find(form, "RadioGroup1")
    gx, gy, gw, gh = dfmlayout.screen_rect(form, "RadioGroup1")
    items = ["First", "Second", "Third"]
    for index, item in enumerate(items):
        node, count = lookup("radio button", item)
        inside = node is not None and node.rect is not None and gx <= node.rect[0] and gy < node.rect[1] and \
            node.rect[0] + node.rect[2] <= gx + gw and node.rect[1] + node.rect[3] <= gy + gh
        check(inside and node.checked == (index == group.int("ItemIndex", -1)),
              "RadioGroup1 item %r: radio button inside (%d, %d, %d, %d)" % (item, gx, gy, gw, gh),
              "%s%s" % (node.rect, " checked" if node.checked else "") if node else "found %d times" % count)

    # The page tabs: side by side along the top of the page control, the
    # first at its top left.
    px, py, pw, _ = dfmlayout.screen_rect(form, "PageControl1")
    first, _ = lookup("page tab", dfmlayout.find(form, "TabSheet1").string("Caption"))
    second, _ = lookup("page tab", dfmlayout.find(form, "TabSheet2").string("Caption"))
    check(first is not None and near(first.rect, px, py), "page tab 'First page' at (%d, %d)" % (px, py),
          str(first.rect) if first else "not found")
    check(second is not None and first is not None and second.rect is not None and
          abs(second.rect[1] - py) <= TOLERANCE and second.rect[0] >= first.rect[0] + first.rect[2] - TOLERANCE and
          second.rect[0] + second.rect[2] <= px + pw,
          "page tab 'Second page' right of the first", str(second.rect) if second else "not found")

    return check.summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
