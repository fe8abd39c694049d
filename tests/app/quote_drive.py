"""Drives the real wizard under X through a quote and its printing, as a user
does: pointer clicks and keys sent with xdotool, every control found on the
screen through AT-SPI (the form file gives each control's place on its page).

    quote_drive.py <pid of cenapeci> <form file> <folder> <PDF folder> <scenario>

Scenarios:
  example  the example quote (48 tiles of 475, door 1, glazed pipe 30 cm,
           installation accepted): checks the closing step's values, prints
           from the preview to the PDF queue chosen in the print dialog, checks
           that a click on the wizard while the preview is open does nothing.
  many     from the closing step restarts, declines the installation and
           chooses doors 2 and 4, the unglazed pipe of 40 cm, 30 firebrick
           rows (scrolling their list with the mouse wheel) and one other
           material: 34 rows, more than one page holds; prints the same way.
Each prints its quote twice from the same preview: to the PDF queue, and to a
PDF file ("Print to File", type "PDF File"). Each leaves <scenario>.pdf (what
the PDF queue printed), <scenario>-received.pdf (what the program sent it),
<scenario>-file.pdf (the program's own PDF file), <scenario>.values (the
closing step's texts) and <scenario>.rows (the rows chosen, in grid order:
name, size, quantity, price, total). Screenshots (<scenario>-*.png) go to the folder. Exits 1 with
"FAIL: ..." when a step does not have its effect.
"""

import functools
import os
import re
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import dfmlayout  # noqa: E402
from atspi_tree import WAIT_LIMIT, find_application  # noqa: E402

# Lists the PDFs in a folder that this test's CUPS server printed.
OUR_PDFS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "printing", "our_pdfs.sh")
TOLERANCE = 3  # pixels between a control's place in the form file and on the screen


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


class Node:
    """What the test reads of one accessible object. Its role, place and
    states are read with the tree; its name and text only when asked for
    (each is a round trip to the program, and most nodes are never named)."""

    def __init__(self, acc, depth):
        self.acc = acc
        self.role = acc.getRoleName()
        self.depth = depth
        try:
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.rect = (e.x, e.y, e.width, e.height)
        except NotImplementedError:
            self.rect = (0, 0, 0, 0)
        states = acc.getState()
        self.showing = states.contains(pyatspi.STATE_SHOWING)
        self.checked = states.contains(pyatspi.STATE_CHECKED)
        self.enabled = states.contains(pyatspi.STATE_ENABLED)

    @functools.cached_property
    def name(self):
        try:
            return self.acc.name or ""
        except GLib.GError:  # gone since the tree was read
            return ""

    @functools.cached_property
    def text(self):
        if self.role != "text":
            return None
        try:
            return self.acc.queryText().getText(0, -1)
        except (NotImplementedError, GLib.GError):
            return None

    def centre(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2

    def __str__(self):
        return "%s%s %r %r %s%s" % ("  " * self.depth, self.role, self.name, self.text, self.rect,
                                    "" if self.showing else " hidden")


def collect(acc, depth=0, out=None):
    out = [] if out is None else out
    node = Node(acc, depth)
    out.append(node)
    # Hidden subtrees (the other pages) are skipped: their controls have no place.
    if node.showing or depth == 0:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                collect(child, depth + 1, out)
    return out


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=WAIT_LIMIT)


class Wizard:
    def __init__(self, pid, form_path, folder):
        self.form = dfmlayout.load(form_path)
        self.folder = folder
        self.app = find_application(pid)
        if self.app is None:
            fail("no application with pid %d on the accessibility bus" % pid)
        self.nodes = []

    # ---- reading the screen ------------------------------------------------------
    def refresh(self):
        # While the program generates pages it may not answer for a while.
        deadline = time.monotonic() + WAIT_LIMIT
        while True:
            try:
                self.nodes = collect(self.app)
                return self.nodes
            except GLib.GError as e:
                if time.monotonic() > deadline:
                    fail("the program does not answer over AT-SPI: %s" % e.message)
                time.sleep(0.5)

    def windows(self):
        """The program's showing top-level windows."""
        return [n for n in self.nodes if n.depth == 1 and n.showing]

    def main_window(self):
        for n in self.windows():
            if n.name == self.form.string("Caption"):
                return n
        fail("the wizard's window is not showing: %s" % [str(w) for w in self.windows()])

    def dump(self):
        return "\n".join(str(n) for n in self.nodes if n.showing)

    def find(self, role, name, within=None):
        found = [n for n in self.nodes if n.showing and n.role == role and n.name == name and
                 (within is None or inside(n.rect, within))]
        if len(found) != 1:
            fail("%d showing %s named %r%s" % (len(found), role, name, " in %s" % (within,) if within else ""))
        return found[0]

    def page(self):
        """The active page's caption and its client rectangle."""
        tabs = [n for n in self.nodes if n.showing and n.role == "page tab"]
        if len(tabs) != 1:
            fail("%d page tabs showing (one page at a time)" % len(tabs))
        # The page's client area is the filler right under the tab bar.
        tab_list = [n for n in self.nodes if n.showing and n.role == "page tab list"][0]
        below = [n for n in self.nodes if n.showing and n.role == "filler" and n.depth == tab_list.depth and
                 n.rect[1] >= tab_list.rect[1] + tab_list.rect[3] and n.rect[0] == tab_list.rect[0]]
        if len(below) != 1:
            fail("no page area under the tabs")
        return tabs[0].name, below[0].rect

    def expected_rect(self, name):
        """Where a control of the form file stands on the screen now."""
        obj = dfmlayout.find(self.form, name)
        x, y = obj.int("Left"), obj.int("Top")
        parent = obj.parent
        while parent.class_name in ("TPanel", "TGroupBox", "TRadioGroup"):
            x += parent.int("Left")
            y += parent.int("Top")
            parent = parent.parent
        if parent.class_name == "TScrollBox":
            origin = self.scroll_content(parent.name)[:2]
        elif parent.class_name == "TTabSheet":
            origin = self.page()[1][:2]
        elif parent is self.form:
            origin = self.main_window().rect[:2]
        else:
            fail("%s: cannot place children of a %s" % (name, parent.class_name))
        return (origin[0] + x, origin[1] + y, obj.int("Width"), obj.int("Height"))

    def scroll_parts(self, name):
        """(viewport, content) nodes of a scroll box: the box's own filler holds
        the viewport, which holds the content that moves when it scrolls."""
        obj = dfmlayout.find(self.form, name)
        page = self.page()[1]
        box = (page[0] + obj.int("Left"), page[1] + obj.int("Top"), obj.int("Width"), obj.int("Height"))
        for i, n in enumerate(self.nodes):
            if n.showing and n.role == "filler" and near(n.rect, box):
                viewport, content = self.nodes[i + 1], self.nodes[i + 2]
                if viewport.depth == n.depth + 1 and content.depth == n.depth + 2:
                    return viewport, content
        fail("scroll box %s not found at %s" % (name, box))

    def scroll_content(self, name):
        return self.scroll_parts(name)[1].rect

    def control(self, name, role=None):
        """The showing node of a control of the form file, by its place."""
        rect = self.expected_rect(name)
        found = [n for n in self.nodes if n.showing and near(n.rect, rect) and (role is None or n.role == role)]
        if len(found) != 1:
            fail("control %s: %d nodes at %s" % (name, len(found), rect))
        return found[0]

    def text_of(self, name):
        node = self.control(name, "text")
        return node.text

    def values(self, names):
        self.refresh()
        return {name: self.text_of(name) for name in names}

    # ---- acting ------------------------------------------------------------------
    def click_at(self, x, y):
        """Moves the pointer there and clicks (the X server hands the program
        the pointer's arrival before the press). Callers wait for the
        click's effect themselves."""
        xdo("mousemove", x, y, "click", 1)

    def click(self, node):
        self.click_at(*node.centre())

    def click_radio(self, name, within=None):
        self.click_box("radio button", name, within)

    def click_check(self, name):
        self.click_box("check box", name)

    def click_box(self, role, name, within=None):
        """Clicks a radio button or check box on its box, at the left end of
        the item, once it takes input (a choice may enable it), and waits
        until its checked state has turned."""
        self.wait("the %s %r is not enabled" % (role, name), lambda: self.find(role, name, within).enabled)
        n = self.find(role, name, within)
        self.click_at(n.rect[0] + 7, n.rect[1] + n.rect[3] // 2)
        want = True if role == "radio button" else not n.checked
        self.wait("a click on the %s %r did not %s it" % (role, name, "check" if want else "uncheck"),
                  lambda: self.find(role, name, within).checked == want)

    def retype(self, node, text):
        """Replaces a field's text with keys only: End, Backspace over the old
        text, then the new characters."""
        self.click(node)
        xdo("key", "End", *(["BackSpace"] * (len(node.text or "") + 1)))
        xdo("type", "--delay", 40, text)

    def wait(self, what, test):
        """Waits until test() answers true, up to the wait limit; fails with
        what (and the last error met) when it does not."""
        deadline = time.monotonic() + WAIT_LIMIT
        last_error = None
        while True:
            try:
                self.refresh()
                if test():
                    return
            except Failure as e:
                last_error = e
            if time.monotonic() > deadline:
                fail("%s within %g s%s" % (what, WAIT_LIMIT, " (%s)" % last_error if last_error else ""))
            time.sleep(0.15)

    def wait_page(self, caption):
        self.wait("the page %r did not show" % caption, lambda: self.page()[0] == caption)

    def next(self, caption):
        self.click(self.find("push button", "Dalje >>>"))
        self.wait_page(caption)

    def shot(self, name):
        path = os.path.join(self.folder, name + ".png")
        subprocess.run(["import", "-window", "root", path], check=True, timeout=WAIT_LIMIT)
        print("screenshot", path)

    def expect(self, values):
        """Waits until the edits show the values (the program handles the
        click that changes them in its own time)."""
        wrong = []

        def right():
            wrong[:] = ["%s %r (not %r)" % (k, self.text_of(k), v) for k, v in values.items()
                        if self.text_of(k) != v]
            return not wrong
        try:
            self.wait("values", right)
        except Failure as e:
            fail("values: " + (", ".join(wrong) if wrong else str(e)))
        print("PASS " + ", ".join("%s %s" % kv for kv in values.items()))


def near(rect, box):
    return all(abs(a - b) <= TOLERANCE for a, b in zip(rect, box))


def inside(rect, box):
    return box[0] <= rect[0] and rect[0] + rect[2] <= box[0] + box[2] and \
        box[1] <= rect[1] and rect[1] + rect[3] <= box[1] + box[3]


# ---- the wizard's steps -------------------------------------------------------------
def choose_size(w, item):
    """Opens the size list with a click on the combo's arrow and clicks the item."""
    w.refresh()
    combo = w.control("dimenzije_peci", "combo box")
    x, y, width, height = combo.rect
    w.click_at(x + width - 8, y + height // 2)
    items, entry = [], set()

    def opened():
        # The open list shows its items on the screen (the closed one at 0, 0).
        combo = w.control("dimenzije_peci", "combo box")
        items[:] = [n for n in w.nodes if n.role == "list item" and n.showing and n.depth > combo.depth and
                    n.rect[1] > y]
        entry.clear()
        entry.update(n.rect for n in items if n.name == item)
        return len(entry) == 1
    try:
        w.wait("the size list did not open", opened)
    except Failure as e:
        fail("the open size list shows no single %r: %s (%s)" % (item, [str(n) for n in items][:4], e))
    w.click(Node(items[[n.rect for n in items].index(entry.pop())].acc, 0))
    w.wait("the size %r was not chosen" % item,
           lambda: w.control("dimenzije_peci", "combo box").name == item)


def step1(w, installation=True):
    w.wait_page("KORAK 1")
    choose_size(w, "2 x 2 x 4")
    w.click_radio("STANDARD - Tara, Ibar, Lim, Drina, Rtanj, Avala, Zlatar . . .")
    w.click_radio("Orah")
    if not installation:
        w.click_radio("NE prihvatam montazu vasih majstora")
    w.wait("step 1 did not enable Next", lambda: w.find("push button", "Dalje >>>").enabled)
    w.expect({"Edit1": "48", "Edit3": "475", "Edit2": "22800"})
    selected = [n.name for n in w.nodes if n.showing and n.role == "radio button" and n.checked]
    wanted = ["Prihvatam montazu vasih majstora" if installation else "NE prihvatam montazu vasih majstora"]
    if not set(wanted) <= set(selected):
        fail("the installation choice is not %s: %s" % (wanted, selected))


def closing_values(w):
    return w.values(CLOSING)


CLOSING = ["dimenzija", "kaljevi", "vrata", "samot", "dimne_cevi", "materijal", "montaza", "Edit100", "Edit89",
           "Edit94"]


def catalogue(form):
    """Catalogue row N (1..52) -> (name, size, price edit name, quantity edit
    name, name text, size text, price text): the edits of one row stand at one
    Top, name, size, price and quantity from left to right."""
    rows = []
    for parent in ("ScrollBox1", "GroupBox1"):
        by_top = {}
        for child in dfmlayout.find(form, parent).children:
            if child.class_name == "TEdit":
                by_top.setdefault(child.int("Top"), []).append(child)
        for top in sorted(by_top):
            edits = sorted(by_top[top], key=lambda e: e.int("Left"))
            if len(edits) == 4 and edits[3].name.startswith("kol"):
                rows.append(edits)
    table = {}
    for name, size, price, quantity in rows:
        n = int(quantity.name[3:])
        if price.name != "cena%d" % n:
            fail("catalogue row %d: price edit %s" % (n, price.name))
        table[n] = (price.name, quantity.name, name.string("Text"), size.string("Text"), price.string("Text"))
    if sorted(table) != list(range(1, 53)):
        fail("the form file does not give 52 catalogue rows: %s" % sorted(table))
    return table


def enter_quantity(w, edit, text):
    """Scrolls the firebrick list with the mouse wheel until the quantity edit
    shows whole, then retypes it."""
    w.refresh()
    obj = dfmlayout.find(w.form, edit)
    if obj.parent.class_name == "TScrollBox":
        for _ in range(40):
            viewport, content = w.scroll_parts(obj.parent.name)
            rect = w.expected_rect(edit)
            if rect[1] < viewport.rect[1]:
                button = 4
            elif rect[1] + rect[3] > viewport.rect[1] + viewport.rect[3]:
                button = 5
            else:
                break
            # Over the list's right margin, where no edit takes the wheel.
            before = content.rect
            xdo("mousemove", viewport.rect[0] + viewport.rect[2] - 6, viewport.centre()[1], "click", button)
            w.wait("a turn of the wheel did not scroll %s" % obj.parent.name,
                   lambda: w.scroll_content(obj.parent.name) != before)
        else:
            fail("%s did not scroll into view" % edit)
    node = w.control(edit, "text")
    w.retype(node, text)
    deadline = time.monotonic() + WAIT_LIMIT
    while node.acc.queryText().getText(0, -1) != text:
        if time.monotonic() > deadline:
            fail("%s did not take %r: %r" % (edit, text, node.acc.queryText().getText(0, -1)))
        time.sleep(0.1)


def wait_new_window(w, what, before):
    found = []

    def appeared():
        found[:] = [n for n in w.windows() if n.acc not in before and n.name != w.form.string("Caption")]
        return len(found) == 1
    w.wait(what, appeared)
    return found[0]


def in_window(w, window):
    """The showing nodes under a top-level window."""
    i = w.nodes.index(window)
    out = []
    for n in w.nodes[i + 1:]:
        if n.depth <= window.depth:
            break
        if n.showing:
            out.append(n)
    return out


def button_in(w, window, names):
    found = [n for n in in_window(w, window) if n.role in ("push button", "toggle button") and n.name in names]
    if not found:
        fail("no button %s in %r: %s" % (names, window.name,
                                         [n.name for n in in_window(w, window) if "button" in n.role]))
    return found[0]


def pick_from_list(w, combo, item, not_open, not_picked):
    """Opens a combo box's list, clicks the item named item and waits until the box shows it."""
    w.click(combo)

    def listed():
        return [n for n in w.nodes if n.role == "list item" and n.showing and n.name == item and
                n.rect[2] > 0 and n.rect[1] > 0]
    w.wait(not_open, lambda: len(listed()) >= 1)
    w.click(listed()[0])
    w.wait(not_picked, lambda: any(n.role == "combo box" and n.name == item for n in w.nodes if n.showing))


def print_from_preview(w, folder, pdf_folder, name):
    """Print button of the preview; picks the PDF queue in the print dialog; OK;
    waits for the queue's PDF and keeps it (and what the queue received)."""
    cups_dir = os.environ["FOLIAN_CUPS_DIR"]
    # cups-pdf names its file after the job's title and number, and a fresh
    # private server numbers from 1 again: a file of an earlier run is
    # overwritten, so a new PDF is a new name or a changed file.
    before_pdfs = pdf_files(pdf_folder)
    title = dfmlayout.find(w.form, "ppReport1").string("PrinterSetup.DocumentName")
    completed = queue_jobs("PDF")
    w.refresh()
    preview = [n for n in w.windows() if n.name != w.form.string("Caption")][0]
    before = [n.acc for n in w.windows()]
    w.click(button_in(w, preview, ("Print", "&Print")))
    dialog = wait_new_window(w, "the print button opened no dialog", before)
    print("print dialog %r" % dialog.name)
    combos = [n for n in in_window(w, dialog) if n.role == "combo box"]
    printers = [c for c in combos if any(n.role == "list item" and n.name == "PDF" for n in w.nodes[w.nodes.index(c):]
                                         if n.depth > c.depth)]
    if not combos:
        fail("the print dialog has no printer list")
    combo = printers[0] if printers else combos[0]
    if combo.name == "PDF":
        fail("the print dialog starts on PDF already; the test could not tell a pick")
    pick_from_list(w, combo, "PDF", "the printer list did not open", "the PDF queue was not picked")
    w.shot(name + "-print-dialog")
    w.refresh()
    dialog = [n for n in w.windows() if n.name == dialog.name][0]
    w.click(button_in(w, dialog, ("OK", "&OK")))
    w.wait("OK did not close the print dialog",
           lambda: not any(n.name == dialog.name for n in w.windows()))

    def new_pdf():
        now = pdf_files(pdf_folder)
        fresh = sorted(f for f, stamp in now.items() if before_pdfs.get(f) != stamp)
        # Other tests print to their own servers' PDF queues at the same
        # time, and cups-pdf writes every job into the same folder: only a
        # file named after this report's job title is the quote.
        # A second test run beside this one prints the same quote: of those,
        # only the PDFs of this server's jobs are this run's.
        ours = set(subprocess.run([OUR_PDFS, pdf_folder], capture_output=True, text=True).stdout.split("\n"))
        fresh = [f for f in fresh if f.lower().endswith(".pdf") and is_quote_pdf(f, title) and f in ours]
        if queue_jobs("PDF") > completed and fresh:
            path = os.path.join(pdf_folder, fresh[0])
            if subprocess.run(["pdfinfo", path], capture_output=True).returncode == 0:
                return path
        return None
    deadline = time.monotonic() + WAIT_LIMIT
    while not new_pdf():
        if time.monotonic() > deadline:
            fail("no PDF from the PDF queue within %g s: %s" % (WAIT_LIMIT, lpstat("-W", "all", "-o")))
        time.sleep(0.5)
    printed = new_pdf()
    shutil.copy(printed, os.path.join(folder, name + ".pdf"))
    os.remove(printed)
    job = max(int(line.split()[0].rsplit("-", 1)[1]) for line in lpstat("-W", "completed", "-o", "PDF").splitlines()
              if line.strip())
    sent = os.path.join(cups_dir, "spool", "d%05d-001" % job)
    if not os.path.exists(sent):
        fail("the spooler kept no document for job %d" % job)
    shutil.copy(sent, os.path.join(folder, name + "-received.pdf"))
    if queue_jobs("Draft") != 0:
        fail("a job went to the Draft queue")
    print("PASS printed on PDF (job %d): %s" % (job, name + ".pdf"))


def print_to_pdf_file(w, folder, name):
    """Print button of the preview; in the print dialog "Print to File", the
    type "PDF File" and a file name typed into its edit; OK. Keeps the file
    as <name>-file.pdf."""
    target = os.path.join(folder, name + "-file.pdf")
    if os.path.exists(target):
        os.remove(target)
    w.refresh()
    preview = [n for n in w.windows() if n.name != w.form.string("Caption")][0]
    before = [n.acc for n in w.windows()]
    w.click(button_in(w, preview, ("Print", "&Print")))
    dialog = wait_new_window(w, "the print button opened no dialog", before)
    nodes = in_window(w, dialog)
    # The box stands left of its label "Print to File", on the label's line.
    labels = [n for n in nodes if n.role == "label" and n.name.replace("&", "") == "Print to File"]
    if len(labels) != 1:
        fail("the print dialog shows %d labels 'Print to File'" % len(labels))
    lx, ly, _lw, lh = labels[0].rect
    boxes = [n for n in nodes if n.role == "check box" and lx - 25 <= n.rect[0] < lx and
             abs(n.centre()[1] - (ly + lh // 2)) <= 6]
    if len(boxes) != 1:
        fail("no single box beside 'Print to File': %s" % [str(n) for n in nodes if n.role == "check box"])
    w.click(boxes[0])

    def box_checked():
        return any(n.role == "check box" and n.rect == boxes[0].rect and n.checked
                   for n in in_window(w, [d for d in w.windows() if d.name == dialog.name][0]))
    w.wait("a click did not check 'Print to File'", box_checked)
    # The file type list: the one combo box below "Print to File".
    combos = [c for c in in_window(w, [d for d in w.windows() if d.name == dialog.name][0])
              if c.role == "combo box" and c.rect[1] > ly + lh]
    if len(combos) != 1:
        fail("%d lists below 'Print to File'" % len(combos))
    if combos[0].name != "PDF File":
        pick_from_list(w, combos[0], "PDF File", "the file type list did not open",
                       "the type 'PDF File' was not picked")
    w.wait("the type 'PDF File' was not picked",
           lambda: any(n.role == "combo box" and n.name == "PDF File" for n in w.nodes if n.showing))
    # The file name edit: the wide one on the line of the type's "Where:".
    w.refresh()
    window = [d for d in w.windows() if d.name == dialog.name][0]
    edits = [n for n in in_window(w, window) if n.role == "text" and 360 <= n.rect[2] <= 380]
    if len(edits) != 1:
        fail("no single file name edit: %s" % [str(n) for n in in_window(w, window) if n.role == "text"])
    w.click(edits[0])
    xdo("key", "ctrl+a", "BackSpace")
    xdo("type", "--delay", 20, target)
    w.wait("the file name was not taken",
           lambda: any(n.role == "text" and n.text == target for n in w.nodes if n.showing))
    w.shot(name + "-print-to-file")
    w.refresh()
    window = [d for d in w.windows() if d.name == dialog.name][0]
    w.click(button_in(w, window, ("OK", "&OK")))
    w.wait("OK did not close the print dialog",
           lambda: not any(n.name == dialog.name for n in w.windows()))
    # The file is made in full before the print returns, but the preview may
    # still be busy; a file pdfinfo reads is the end.
    deadline = time.monotonic() + WAIT_LIMIT
    while not (os.path.exists(target) and
               subprocess.run(["pdfinfo", target], capture_output=True).returncode == 0):
        if time.monotonic() > deadline:
            fail("no readable %s within %g s" % (target, WAIT_LIMIT))
        time.sleep(0.5)
    print("PASS printed to the PDF file %s" % os.path.basename(target))


def lpstat(*args):
    return subprocess.run(["lpstat"] + list(args), capture_output=True, text=True, timeout=WAIT_LIMIT,
                          env=dict(os.environ, LC_ALL="C")).stdout


def is_quote_pdf(file_name, title):
    """cups-pdf names its file after the job's title, with characters a file
    name cannot hold replaced and, as configured, a job number before
    ("job_N-") or after it ("-job_N")."""
    stem = re.sub(r"^job_\d+-|-job_\d+$", "", file_name[:-4])
    return stem == re.sub(r"[^A-Za-z0-9._-]", "_", title) or stem == title


def pdf_files(folder):
    stamps = {}
    for f in os.listdir(folder):
        try:
            st = os.stat(os.path.join(folder, f))
            stamps[f] = (st.st_mtime_ns, st.st_size, st.st_ino)
        except OSError:
            pass
    return stamps


def queue_jobs(queue):
    return len([line for line in lpstat("-W", "completed", "-o", queue).splitlines() if line.strip()])


def open_preview(w, name):
    w.refresh()
    before = [n.acc for n in w.windows()]
    w.click(w.find("push button", "STAMPAJ"))
    preview = wait_new_window(w, "STAMPAJ opened no preview", before)

    def ready():
        # Its Cancel button reads Close once the pages are made, and Print
        # takes clicks.
        window = [n for n in w.windows() if n.name == preview.name][0]
        buttons = [n for n in in_window(w, window) if n.role in ("push button", "toggle button")]
        return any(n.name in ("Close", "&Close") for n in buttons) and \
            any(n.name in ("Print", "&Print") and n.enabled for n in buttons)
    w.wait("the preview did not get ready (Close, Print enabled)", ready)
    print("preview %r at %s" % (preview.name, preview.rect))
    w.shot(name + "-preview")
    return preview


def click_wizard_under_preview(w, preview, values):
    """A click on the wizard's Next/restart button while the preview is open
    does nothing: the preview stays and the wizard keeps every value."""
    main = w.main_window()
    button = w.find("push button", "Pocetak")
    # Its right end, away from the preview window in the middle of the screen.
    x, y = button.rect[0] + button.rect[2] - 8, button.centre()[1]
    if inside((x, y, 1, 1), preview.rect):
        fail("the preview covers the wizard's restart button; nothing to click")
    w.click_at(x, y)
    # Nothing happens: a second in which the preview must stay and the
    # wizard keep its step and values.
    time.sleep(1)
    w.refresh()
    if not any(n.name == preview.name for n in w.windows()):
        fail("a click on the wizard closed the preview")
    if w.page()[0] != "Cena kaljeve peci":
        fail("a click on the wizard under the preview changed its step to %r" % w.page()[0])
    now = closing_values(w)
    if now != values:
        fail("a click on the wizard under the preview changed its values: %s" % now)
    print("PASS a click on the wizard while the preview is open changes nothing (%s)" % (main.name,))


def close_preview(w, preview, values):
    w.refresh()
    window = [n for n in w.windows() if n.name == preview.name][0]
    w.click(button_in(w, window, ("Close", "&Close")))
    w.wait("Close did not close the preview", lambda: len(w.windows()) == 1)
    w.wait_page("Cena kaljeve peci")
    now = closing_values(w)
    if now != values:
        fail("after the preview the wizard shows %s, not %s" % (now, values))
    print("PASS the preview closed; the wizard shows the same values")


def write_rows(path, rows):
    with open(path, "w") as f:
        for row in rows:
            f.write("\t".join(row) + "\n")


def write_values(path, values):
    with open(path, "w") as f:
        for k in CLOSING:
            f.write("%s\t%s\n" % (k, values[k]))


EXAMPLE = {"dimenzija": "2 x 2 x 4", "kaljevi": "22800", "vrata": "9000", "samot": "0", "dimne_cevi": "1100",
           "materijal": "0", "montaza": "19200", "Edit100": "27881.3559322034", "Edit89": "5018.64406779661",
           "Edit94": "52100"}


def scenario_example(w, folder, pdf_folder):
    step1(w)
    w.shot("example-step1")
    w.next("KORAK 2")
    door = "Vrata crna kaminska (VCK 500 Ravko)"
    w.click_check(door)
    w.expect({"Edit14": "9000"})
    w.next("KORAK 3")
    w.next("KORAK 4")
    w.click_radio("Glazirana")
    w.click_radio("Duzine 30 cm  (cena 1100 din)")
    w.next("Cena kaljeve peci")
    w.expect(EXAMPLE)
    values = closing_values(w)
    w.shot("example-closing")
    write_values(os.path.join(folder, "example.values"), values)
    write_rows(os.path.join(folder, "example.rows"),
               [(door, "", "1", "9000", "9000"), ("Glazirana dimna cev", "30 cm", "1", "1100", "1100")])
    preview = open_preview(w, "example")
    click_wizard_under_preview(w, preview, values)
    print_from_preview(w, folder, pdf_folder, "example")
    print_to_pdf_file(w, folder, "example")
    close_preview(w, preview, values)
    w.shot("example-after")


# The second quote: doors 2 and 4, the unglazed pipe of 40 cm, 30 firebrick
# rows (some far down the scrolled list, one typed with a leading zero) and
# one other material: 34 rows, more than one page holds.
DOORS = (2, 4)
MANY = [(n, str(n % 7 + 1)) for n in range(1, 25)] + [(30, "03"), (33, "1"), (36, "2"), (40, "1"), (43, "4"),
                                                       (45, "2")]


def scenario_many(w, folder, pdf_folder):
    table = catalogue(w.form)
    w.refresh()
    w.click(w.find("push button", "Pocetak"))
    w.wait_page("KORAK 1")
    step1(w, installation=False)
    w.next("KORAK 2")
    rows = []
    for door in DOORS:
        caption = dfmlayout.find(w.form, "CheckBox%d" % door).string("Caption")
        price = dfmlayout.find(w.form, "Edit%d" % (3 + door)).string("Text")
        w.click_check(caption)
        rows.append((caption, "", "1", price, price))
    doors = sum(int(row[3]) for row in rows)
    w.expect({"Edit14": str(doors)})
    w.next("KORAK 3")
    for n, quantity in MANY:
        _price, kol, name, size, price = table[n]
        enter_quantity(w, kol, quantity)
        rows.append((name, size, quantity, price, str(int(quantity) * int(price))))
    w.shot("many-step3")
    w.next("KORAK 4")
    w.click_radio("Neglazirana")
    w.click_radio("Duzine 40 cm  (cena 650 din)")
    rows.insert(len(DOORS), ("Neglazirana dimna cev", "40 cm", "1", "650", "650"))
    _price, kol, name, size, price = table[52]
    enter_quantity(w, kol, "1")
    rows.append((name, size, "1", price, price))
    w.shot("many-step4")
    w.next("Cena kaljeve peci")
    values = closing_values(w)
    samot = sum(int(q) * int(table[n][4]) for n, q in MANY)
    expected = {"dimenzija": "2 x 2 x 4", "kaljevi": "22800", "vrata": str(doors), "samot": str(samot),
                "dimne_cevi": "650", "materijal": table[52][4], "montaza": "0"}
    wrong = {k: values[k] for k in expected if values[k] != expected[k]}
    if wrong:
        fail("closing step: %s, expected %s" % (wrong, expected))
    total = 22800 + doors + samot + 650 + int(table[52][4])
    if abs(float(values["Edit94"]) - total) > 1e-6 * total:
        fail("the grand total %s is not about %d" % (values["Edit94"], total))
    print("PASS closing step of the second quote: %s" % values)
    w.shot("many-closing")
    write_values(os.path.join(folder, "many.values"), values)
    write_rows(os.path.join(folder, "many.rows"), rows)
    preview = open_preview(w, "many")
    print_from_preview(w, folder, pdf_folder, "many")
    print_to_pdf_file(w, folder, "many")
    close_preview(w, preview, values)
    w.shot("many-after")


def main(argv):
    if len(argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    pid, form_path, folder, pdf_folder, scenario = int(argv[1]), argv[2], argv[3], argv[4], argv[5]
    w = Wizard(pid, form_path, folder)
    try:
        {"example": scenario_example, "many": scenario_many}[scenario](w, folder, pdf_folder)
    except Failure as e:
        print("FAIL: %s" % e)
        try:
            w.refresh()
            print(w.dump())
            w.shot("%s-failure" % scenario)
        except Exception as e2:  # the program may be gone
            print("(no screen: %s)" % e2)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
