"""Walking a program's accessible objects over AT-SPI: shared by the
accessibility checkers of the tests."""

import time

import pyatspi


def find_application(pid, seconds):
    """The accessible application of process pid, waiting up to seconds for
    it to join the bus; None when it does not."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        time.sleep(0.2)
    return None


def collect(acc, make_node, depth=0, out=None):
    """Every object under acc, depth first, each made into make_node(acc, depth)."""
    out = [] if out is None else out
    out.append(make_node(acc, depth))
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            collect(child, make_node, depth + 1, out)
    return out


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
