"""Reads the layout of a text form file (.dfm) for the window tests.

Only what the tests need: the tree of objects with their class and their
simple property values (numbers, identifiers, quoted strings and sets, as
written); list, binary and collection values are skipped. Positions are
worked out as the form's controls are placed: each control's Left/Top is
relative to its parent's client area, and a form shown without a window
manager has its client area at the form's Left/Top on the screen.
"""

import re

_OBJECT = re.compile(r"^(object|inherited|inline)\s+(\w+)\s*:\s*(\w+)\s*$")
_PROPERTY = re.compile(r"^([\w.]+)\s*=\s*(.*)$")
_CLOSERS = {"(": ")", "{": "}", "<": ">"}


class DfmObject:
    def __init__(self, name, class_name, parent):
        self.name = name
        self.class_name = class_name
        self.parent = parent
        self.props = {}
        self.children = []

    def int(self, prop, default=0):
        value = self.props.get(prop)
        return int(value) if value is not None else default

    def string(self, prop, default=""):
        value = self.props.get(prop)
        if value is None:
            return default
        if len(value) >= 2 and value[0] == "'" and value[-1] == "'":
            return value[1:-1].replace("''", "'")
        return value

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()


def _skip_value(lines, i, opener):
    """Index of the line after a multi-line value that opened with `opener`."""
    closer = _CLOSERS[opener]
    depth = 1
    while i < len(lines) and depth > 0:
        line = lines[i].strip()
        i += 1
        if opener == "<":
            # Collections: items hold properties, which may open collections.
            if line.endswith("= <"):
                depth += 1
            elif line.endswith(">") and not line.endswith("<>"):
                depth -= 1
        elif line.endswith(closer):
            depth -= 1
    if depth:
        raise ValueError("unterminated %s value" % opener)
    return i


def parse(text):
    """The form (the root object) of a text form."""
    lines = text.splitlines()
    root = None
    current = None
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line:
            continue
        m = _OBJECT.match(line)
        if m:
            obj = DfmObject(m.group(2), m.group(3), current)
            if current is None:
                if root is not None:
                    raise ValueError("more than one root object")
                root = obj
            else:
                current.children.append(obj)
            current = obj
            continue
        if line == "end":
            if current is None:
                raise ValueError("'end' without an object")
            current = current.parent
            continue
        m = _PROPERTY.match(line)
        if not m or current is None:
            raise ValueError("unexpected line %d: %s" % (i, line))
        name, value = m.group(1), m.group(2).strip()
        if value and value[0] in _CLOSERS and not value.endswith(_CLOSERS[value[0]]):
            i = _skip_value(lines, i, value[0])
            continue
        current.props[name] = value
    if root is None or current is not None:
        raise ValueError("incomplete form")
    return root


def load(path):
    with open(path, encoding="utf-8") as f:
        return parse(f.read())


def find(form, name):
    for obj in form.walk():
        if obj.name == name:
            return obj
    raise KeyError(name)


def screen_rect(form, name):
    """(left, top, width, height) of a control on the screen, for controls
    whose parents are the form, panels or group boxes (parents that place
    children at their own top left)."""
    obj = find(form, name)
    x, y = obj.int("Left"), obj.int("Top")
    width, height = obj.int("Width"), obj.int("Height")
    parent = obj.parent
    while parent is not form:
        if parent.class_name not in ("TPanel", "TGroupBox", "TRadioGroup"):
            raise ValueError("%s: cannot place children of a %s" % (name, parent.class_name))
        x += parent.int("Left")
        y += parent.int("Top")
        parent = parent.parent
    return (form.int("Left") + x, form.int("Top") + y, width, height)


def top_level_rects(form):
    """Screen rectangles of the form's own controls (not its non-visual
    components, which have no Width)."""
    rects = {}
    for child in form.children:
        if "Width" in child.props:
            rects[child.name] = screen_rect(form, child.name)
    return rects
