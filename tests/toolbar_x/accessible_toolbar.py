"""Reads the toolbar and the popup menu of AccessibleDemo through AT-SPI.

    accessible_toolbar.py <log of AccessibleDemo> <pid of AccessibleDemo>

Finds the program's application on the accessibility bus, lists every
accessible object of its windows (role, name, place on the screen, states),
then checks: the tool bar window named after its window at the window's
place; each toolbar entry as a button named by its caption (without the
accelerator's ampersand) at the place the program logged (within a few
pixels), the checked one checked; the popup menu named after its window,
its entries as menu items named by caption and shortcut, and a separator.
Exits with 1 when a check fails.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
from atspi_tree import Checks, near_box, read_application  # noqa: E402

TOLERANCE = 3  # pixels


def read_log(path):
    windows, entries = {}, {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] == "window":
                windows[parts[1]] = tuple(int(v) for v in parts[2:6])
            elif parts and parts[0] == "entry":
                entries.setdefault(parts[1], []).append((parts[2].replace("_", " "),
                                                         tuple(int(v) for v in parts[3:7])))
    return windows, entries


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    windows, entries = read_log(argv[1])
    pid = int(argv[2])

    nodes = read_application(pid, lambda nodes: any(n.role == "menu item" for n in nodes))
    if nodes is None:
        return 1

    check = Checks()

    def near(rect, box):
        return near_box(rect, box, TOLERANCE)

    def only(role, name):
        found = [n for n in nodes if n.role == role and n.name == name]
        return found[0] if found else None, len(found)

    # The toolbar window and its buttons.
    bar, count = only("tool bar", "Demo toolbar")
    check(bar is not None and near(bar.rect, windows["toolbar"]), "tool bar 'Demo toolbar' at %s" %
          (windows["toolbar"],), "%s, found %d" % (bar.rect if bar else None, count))
    buttons = {"Print": False, "Close": False, "Grid": True, "Zoom": False}
    logged = dict(entries.get("toolbar", []))
    for caption, box in [(c.replace("&", ""), b) for c, b in logged.items()]:
        node = None
        for role in ("push button", "push button menu"):
            node, _ = only(role, caption)
            if node:
                break
        check(node is not None and near(node.rect, box) and node.checked == buttons.get(caption, False),
              "button %r at %s%s" % (caption, box, " checked" if buttons.get(caption) else ""),
              ("%s %s%s" % (node.role, node.rect, " checked" if node.checked else "")) if node else "not found")
    check(set(c.replace("&", "") for c in logged) == set(buttons),
          "the toolbar logged %s" % sorted(buttons), str(sorted(logged)))

    # The popup menu and its entries.
    menu, count = only("popup menu", "Demo menu")
    check(menu is not None and near(menu.rect, windows["menu"]), "popup menu 'Demo menu' at %s" %
          (windows["menu"],), "%s, found %d" % (menu.rect if menu else None, count))
    items = {"&Open": "Open", "Save &As...": "Save As...", "E&xit": "Exit\tCtrl+Q"}
    for caption, box in entries.get("menu", []):
        if caption == "-":
            sep = [n for n in nodes if n.role == "separator"]
            check(len(sep) == 1 and near(sep[0].rect, box), "separator at %s" % (box,),
                  str([s.rect for s in sep]))
            continue
        name = items.get(caption)
        node, _ = only("menu item", name)
        check(node is not None and near(node.rect, box), "menu item %r at %s" % (name, box),
              str(node.rect) if node else "not found")

    return check.summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
