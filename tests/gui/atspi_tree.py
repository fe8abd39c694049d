"""Walking a program's accessible objects over AT-SPI: shared by the
accessibility checkers of the tests."""

import time

import pyatspi

from wait_limit import WAIT_LIMIT

# A call to the program over the bus waits for its answer as long as any
# wait of the tests: the library's own default (under a second) runs out on
# a loaded machine while the program is still busy with the call before it.
pyatspi.setTimeout(int(WAIT_LIMIT * 1000), int(WAIT_LIMIT * 1000))


def applications():
    """(pid, name) of each application on the bus now."""
    seen = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None:
                seen.append((app.get_process_id(), app.name))
        except Exception:  # an application that went away meanwhile
            continue
    return seen


def find_application(pid):
    """The accessible application of process pid, waiting up to the wait
    limit for it to join the bus; None (and what the bus held, printed) when
    it does not."""
    deadline = time.monotonic() + WAIT_LIMIT
    while True:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        if time.monotonic() > deadline:
            print("no application with pid %d on the accessibility bus within %g s; the bus held %r"
                  % (pid, WAIT_LIMIT, applications()))
            return None
        time.sleep(0.2)


class Node:
    """What a checker reads of one accessible object: role, name, the text of
    a text object, place on the screen, states, the actions it offers, depth
    below the application."""

    def __init__(self, acc, depth):
        self.role = acc.getRoleName()
        self.name = acc.name or ""
        self.text = None
        try:
            self.text = acc.queryText().getText(0, -1)
        except NotImplementedError:
            pass
        try:
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.rect = (e.x, e.y, e.width, e.height)
        except NotImplementedError:
            self.rect = None
        states = acc.getState()
        self.checked = states.contains(pyatspi.STATE_CHECKED)
        self.showing = states.contains(pyatspi.STATE_SHOWING)
        self.enabled = states.contains(pyatspi.STATE_ENABLED)
        self.actions = []
        try:
            action = acc.queryAction()
            self.actions = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            pass
        self.depth = depth

    def label(self):
        """Editable text shows its contents; everything else its name."""
        return self.text if self.role == "text" and self.text is not None else self.name

    def __str__(self):
        # A named text object shows its name beside its contents.
        named = " named %r" % self.name if self.role == "text" and self.name and self.text is not None else ""
        return "%s%-14s %-28r %s%s%s%s%s" % ("  " * self.depth, self.role, self.label(), self.rect, named,
                                             " checked" if self.checked else "",
                                             "" if self.enabled or self.depth == 0 else " disabled",
                                             " [%s]" % ", ".join(self.actions) if self.actions else "")


def collect(acc, make_node=Node, depth=0, out=None):
    """Every object under acc, depth first, each made into make_node(acc, depth)."""
    out = [] if out is None else out
    out.append(make_node(acc, depth))
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            collect(child, make_node, depth + 1, out)
    return out


def read_application(pid, ready):
    """The objects of the application of process pid, read again until
    ready(nodes) answers true or the wait limit has passed (the windows'
    objects may still be arriving), and printed; None when the application
    does not join the bus."""
    app = find_application(pid)
    if app is None:
        print("FAIL: no application with pid %d on the accessibility bus" % pid)
        return None
    print("application %r (pid %d)" % (app.name, pid))
    deadline = time.monotonic() + WAIT_LIMIT
    while True:
        nodes = collect(app)
        if ready(nodes):
            break
        if time.monotonic() > deadline:
            print("the objects read did not become complete within %g s; what was read:" % WAIT_LIMIT)
            break
        time.sleep(0.2)
    for n in nodes:
        print(n)
    return nodes


class Checks:
    """A checker's results: each check prints PASS or FAIL with what it
    checked, and the failures are counted for the exit status."""

    def __init__(self):
        self.failures = 0

    def __call__(self, ok, what, detail=""):
        print("%s %s%s" % ("PASS" if ok else "FAIL", what, (": " + detail) if detail else ""))
        if not ok:
            self.failures += 1

    def summary(self):
        """Prints the count and answers the exit status: 1 when a check failed."""
        print("%d check(s) failed" % self.failures if self.failures else "all checks passed")
        return 1 if self.failures else 0


def near_box(rect, box, tolerance):
    """Whether rect (x, y, width, height) lies within tolerance of box, given
    as left, top, right, bottom the way the programs log it."""
    return rect is not None and all(abs(a - b) <= tolerance for a, b in
                                    zip(rect, (box[0], box[1], box[2] - box[0], box[3] - box[1])))
