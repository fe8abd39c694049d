"""Reads the wizard's five steps, its preview and the print dialog as a
screen reader does (AT-SPI) and checks that every control a user can reach
has a name.

    accessible_names.py <pid of cenapeci> <form file> <folder>

Goes through the steps with quote_drive.py's clicks (the totals of steps 3
and 4 shown with their buttons, so that their boxes show too), opens the
preview and its print dialog. On each: every showing text box, spin box,
combo box, button, check box, radio button, list and page tab, and whatever
holds the keyboard focus, has a name; in the preview the keyboard focus is
on such a named control, and the status bar's size grip has the role grip.
Prints the closing step's tree (roles and names) and keeps it in
<folder>/wizard-last-step-atspi.txt. Exits 1 when a check fails.
"""

import os
import sys

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import quote_drive as qd  # noqa: E402
from atspi_tree import Checks  # noqa: E402
from quote_drive import Failure  # noqa: E402

# What a user operates: a screen reader announces each by its name.
CONTROL_ROLES = {"text", "entry", "password text", "spin button", "combo box", "push button", "toggle button",
                 "push button menu", "check box", "radio button", "slider", "list", "list box", "tree",
                 "tree table", "table", "page tab"}
TOLERANCE = 3  # pixels


def states(node):
    try:
        return node.acc.getState()
    except GLib.GError:  # gone since the tree was read
        return None


def focused(node):
    s = states(node)
    return s is not None and s.contains(pyatspi.STATE_FOCUSED)


def reachable(nodes):
    """The controls among nodes a user reaches: showing ones of the roles
    above, and whatever holds the focus."""
    return [n for n in nodes if (n.showing and n.role in CONTROL_ROLES) or focused(n)]


def check_named(check, what, nodes):
    """One check: no control a user reaches in nodes is nameless."""
    controls = reachable(nodes)
    nameless = [n for n in controls if not n.name.strip()]
    check(controls and not nameless, "%s: each of its %d controls has a name" % (what, len(controls)),
          "; ".join(str(n).strip() for n in nameless) if nameless else "")


def wizard_nodes(w):
    w.refresh()
    return qd.in_window(w, w.main_window())


def tree_text(nodes):
    """Roles and names, one object a line, indented by depth; a text box
    shows its contents after its name."""
    base = min(n.depth for n in nodes)
    lines = []
    for n in nodes:
        text = " = %r" % n.text if n.text is not None else ""
        lines.append("%s%s %r%s" % ("  " * (n.depth - base), n.role, n.name, text))
    return "\n".join(lines) + "\n"


def show_total(w, button, edit):
    """Clicks a step's total button and waits until its total box shows."""
    w.click(w.find("push button", button))
    w.wait("%r showed no total" % button, lambda: w.control(edit, "text").showing)


def walk_steps(w, check, folder):
    qd.step1(w)
    check_named(check, "step 1", wizard_nodes(w))
    w.next("KORAK 2")
    w.click_check(qd.dfmlayout.find(w.form, "CheckBox1").string("Caption"))
    check_named(check, "step 2", wizard_nodes(w))
    w.next("KORAK 3")
    show_total(w, "Prikazi ukupnu cenu samota >>>", "cena")
    check_named(check, "step 3", wizard_nodes(w))
    w.next("KORAK 4")
    w.click_radio("Glazirana")
    w.click_radio("Duzine 30 cm  (cena 1100 din)")
    show_total(w, "Prikazi ukupnu cenu >>>", "cena_2")
    check_named(check, "step 4", wizard_nodes(w))
    w.next("Cena kaljeve peci")
    nodes = wizard_nodes(w)
    check_named(check, "step 5", nodes)
    dump = tree_text([w.main_window()] + nodes)
    path = os.path.join(folder, "wizard-last-step-atspi.txt")
    with open(path, "w") as f:
        f.write(dump)
    print("the closing step as AT-SPI reads it (%s):" % path)
    print(dump, end="")


def window_named(w, name):
    found = [n for n in w.windows() if n.name == name]
    if not found:
        qd.fail("no window %r" % name)
    return found[0]


def check_preview(w, check, preview):
    w.refresh()
    window = window_named(w, preview.name)
    nodes = qd.in_window(w, window)
    check_named(check, "the preview", nodes)
    # Where the keys go: a named control (read from the whole window, as the
    # focus holder need not be showing).
    i = w.nodes.index(window)
    inside = []
    for n in w.nodes[i + 1:]:
        if n.depth <= window.depth:
            break
        inside.append(n)
    holders = [n for n in inside if focused(n)]
    check(len(holders) == 1 and holders[0].name.strip(), "the preview's keyboard focus is on a named control",
          "; ".join(str(n).strip() for n in holders) or "nothing has the focus")
    # The size grip: the object in the window's bottom right corner. AT-SPI
    # has no role of its own for a grip: the bridge gives it the role
    # "unknown", named "grip" where a reader asks for the role's name.
    x, y, width, height = window.rect
    grips = [n for n in nodes if n.rect[2] and n.rect[2] <= 30 and n.rect[3] <= 30 and
             abs(n.rect[0] + n.rect[2] - (x + width)) <= TOLERANCE and
             abs(n.rect[1] + n.rect[3] - (y + height)) <= TOLERANCE]
    roles = [(n.acc.getLocalizedRoleName(), n) for n in grips]
    check(len(grips) == 1 and roles[0][0] == "grip", "the preview's size grip has the role grip",
          "; ".join("%s (role %r)" % (str(n).strip(), role) for role, n in roles) or "no object in the corner")


def check_print_dialog(w, check, preview):
    w.refresh()
    window = window_named(w, preview.name)
    before = [n.acc for n in w.windows()]
    w.click(qd.button_in(w, window, ("Print", "&Print")))
    dialog = qd.wait_new_window(w, "the print button opened no dialog", before)
    w.refresh()
    check_named(check, "the print dialog %r" % dialog.name, qd.in_window(w, window_named(w, dialog.name)))
    w.click(qd.button_in(w, window_named(w, dialog.name), ("Cancel",)))
    w.wait("Cancel did not close the print dialog", lambda: not any(n.name == dialog.name for n in w.windows()))


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    pid, form_path, folder = int(argv[1]), argv[2], argv[3]
    w = qd.Wizard(pid, form_path, folder)
    check = Checks()
    try:
        walk_steps(w, check, folder)
        preview = qd.open_preview(w, "names")
        check_preview(w, check, preview)
        check_print_dialog(w, check, preview)
    except Failure as e:
        print("FAIL: %s" % e)
        try:
            w.refresh()
            print(w.dump())
        except Exception as e2:  # the program may be gone
            print("(no tree: %s)" % e2)
        return 1
    return check.summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
