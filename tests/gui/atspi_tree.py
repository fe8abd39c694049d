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
