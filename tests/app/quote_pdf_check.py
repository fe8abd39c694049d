"""Checks the quotes that quote_drive.py printed to the PDF queue.

    quote_pdf_check.py <form file> <folder> <date> <date>

For each quote in the folder (example, many): <name>-received.pdf is what
the program sent to the queue (its words are read with pdftotext -bbox),
<name>.pdf what the queue printed; <name>.rows the item rows chosen in the
wizard, in grid order (name, size, quantity, price, total, tab-separated),
<name>.values the closing step's texts as the wizard showed them.

Checked on the received document, in millimetres from the page's top left
corner (margins 6.35 mm): every text line's words by their place, each cell
starting in its column (name 7.938 or 8, size 65, quantity 100, price 132,
total 162, in that order from the left); the header with the date (one of
the two dates given, d-mmm-yyyy); the tile line; the item rows one under the
other, 6 mm apart, from 80 mm down, each exactly once; the installation line
right under the last row when the installation is accepted and nowhere when
declined; the stove size, the VAT share and the grand total exactly as the
closing step showed them; the seller's name; the footer on every page. The
example quote is one page, the long one two; the queue printed as many.
The same checks are made on <name>-file.pdf, the quote printed from the same
preview to a PDF file, which qpdf must also pass; and its text lines
(pdftotext -layout) must be those of the received document.
Exits with 1 when a check fails.
"""

import difflib
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import dfmlayout  # noqa: E402

PT = 25.4 / 72  # millimetres per point
MARGIN = 6.35
TOLERANCE = 1.0  # millimetres between a text's place and its label's
COLUMNS = (7.938, 65.0, 100.0, 132.0, 162.0)  # name, size, quantity, price, total
ROW1_NAME = 8.0
FIRST_ROW, PITCH = 80.0, 6.0
PAGE_ROOM = 297.0 - 2 * MARGIN - 13.229  # detail room above the footer band
FOOTER_TOP = 297.0 - MARGIN - 13.229  # the footer band's top on the page
TILES = ("48", "475", "22800")  # 2 x 2 x 4, STANDARD, Orah
FEE = "400"

failures = 0


def check(ok, what, detail=""):
    global failures
    print("%s %s%s" % ("PASS" if ok else "FAIL", what, (": " + detail) if detail else ""))
    if not ok:
        failures += 1
    return ok


class Word:
    def __init__(self, x, y, x_max, text):
        self.x, self.y, self.x_max, self.text = x, y, x_max, text  # mm from the page's top left


def words_of(pdf, page):
    out = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"],
                         capture_output=True, text=True, check=True).stdout
    words = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>', out):
        text = m.group(4).replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"')
        words.append(Word(float(m.group(1)) * PT, float(m.group(2)) * PT, float(m.group(3)) * PT, text))
    return words


def lines_of(words):
    """Words grouped into text lines (tops within 1 mm), top to bottom, each
    line's words left to right."""
    lines = []
    for w in sorted(words, key=lambda w: w.y):
        if lines and abs(lines[-1][0].y - w.y) < 1.0:
            lines[-1].append(w)
        else:
            lines.append([w])
    return [sorted(line, key=lambda w: w.x) for line in lines]


def line_text(line):
    return " ".join(w.text for w in line)


def matches(line, cells):
    """Whether the line's words are exactly the cells' words, in order, each
    cell's first word starting at its column (cells: (left mm, text), or
    (left mm, text, True) for a cell that may stand further right, after a
    longer text before it, but always as a word of its own). Where a text
    runs up to the next cell's (dot leaders before a value), the text tool
    reads the two as one word: the next cell then begins inside that word,
    which has to reach the cell's column."""
    pos, rest = 0, ""  # the word at pos, or what is left of a glued one
    for left, text, *further in cells:
        column = left + MARGIN
        for k, expected in enumerate(text.split()):
            if rest:
                if further or k > 0 or not rest.startswith(expected) or line[pos - 1].x_max < column:
                    return False
                rest = rest[len(expected):]
                continue
            if pos >= len(line):
                return False
            word = line[pos]
            pos += 1
            if k == 0 and (word.x < column - TOLERANCE if further else abs(word.x - column) > TOLERANCE):
                return False
            if word.text == expected:
                continue
            last_of_cell = k == len(text.split()) - 1
            if not (last_of_cell and word.text.startswith(expected)):
                return False
            rest = word.text[len(expected):]
        if rest and not text.split():
            return False
    return pos == len(line) and not rest


def describe(line):
    return "%.1f mm: %s" % (line[0].y - MARGIN, " ".join("%s@%.1f" % (w.text, w.x - MARGIN) for w in line))


def find_lines(lines, cells):
    return [line for line in lines if matches(line, cells)]


def expect_line(lines, cells, what, top=None):
    """The one line of the page that holds exactly the cells, at `top` mm
    below the band's top (when given)."""
    found = find_lines(lines, cells)
    if len(found) != 1:
        near = [describe(line) for line in lines if cells and cells[0][1].split()[0] in line_text(line)]
        check(False, what, "%d lines hold %s; lines with its first word: %s" % (len(found), cells, near))
        return None
    where = found[0][0].y - MARGIN
    if top is not None and abs(where - top) > TOLERANCE:
        check(False, what, "at %.2f mm, not %.2f: %s" % (where, top, describe(found[0])))
        return None
    check(True, what, describe(found[0]))
    return where


def pages_of(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", out, re.M).group(1))
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+)", out, re.M)
    return pages, (float(size.group(1)) * PT, float(size.group(2)) * PT)


def read_table(path):
    with open(path) as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def caption(form, name):
    return dfmlayout.find(form, name).string("Caption")


def check_quote(form, folder, name, dates, pages_expected, installation, document="-received"):
    """The checks on <name><document>.pdf: what the queue received, or the
    program's own PDF file (-file)."""
    print("--- %s%s" % (name, document))
    received, printed = os.path.join(folder, name + document + ".pdf"), os.path.join(folder, name + ".pdf")
    rows = read_table(os.path.join(folder, name + ".rows"))
    values = dict(read_table(os.path.join(folder, name + ".values")))
    pages, size = pages_of(received)
    check(pages == pages_expected, "%s: %d page(s)" % (name + document, pages_expected), str(pages))
    check(abs(size[0] - 210) < 0.5 and abs(size[1] - 297) < 0.5, "%s: A4 portrait" % name,
          "%.1f x %.1f mm" % size)
    if document == "-received":
        printed_pages = pages_of(printed)[0]
        check(printed_pages == pages_expected, "%s: the queue printed %d page(s)" % (name, pages_expected),
              str(printed_pages))
    else:
        qpdf = subprocess.run(["qpdf", "--check", received], capture_output=True, text=True)
        report = (qpdf.stdout + qpdf.stderr).strip()
        check(qpdf.returncode == 0 and "warning" not in report.lower(), "%s: qpdf --check" % (name + document),
              report.splitlines()[-1] if report else "")
    page_lines = [lines_of(words_of(received, p)) for p in range(1, pages + 1)]
    first = page_lines[0]

    # Header, headings and the tile line: page 1 only.
    header = [d for d in sorted(set(dates)) if find_lines(first, [(8.0, caption(form, "ppLabel1")), (27.0, d)])]
    check(len(header) == 1, "header with the date %s" % " or ".join(sorted(set(dates))),
          "; ".join(describe(line) for line in first if caption(form, "ppLabel1").split()[0] in line_text(line)))
    expect_line(first, [(7.673, caption(form, "ppLabel2")), (65.0, caption(form, "ppLabel3")),
                        (94.721, caption(form, "ppLabel5")), (130.0, caption(form, "ppLabel4")),
                        (159.809, caption(form, "ppLabel256"))], "column headings", 65.088)
    expect_line(first, [(8.0, caption(form, "ppLabel257")), (100.0, TILES[0]), (132.0, TILES[1]),
                        (162.0, TILES[2])], "tile line", 74.0)

    # The item rows, in grid order, 6 mm apart, each once; a row may go on
    # to the next page, where the band goes on from the page's top.
    placed = []
    for i, (row_name, row_size, quantity, price, total) in enumerate(rows):
        cells = [(ROW1_NAME if i == 0 and name == "example" else COLUMNS[0], row_name), (COLUMNS[1], row_size),
                 (COLUMNS[2], quantity), (COLUMNS[3], price), (COLUMNS[4], total)]
        found = [(p, line) for p, lines in enumerate(page_lines) for line in lines if matches(line, cells)]
        if not check(len(found) == 1, "row %d %r once" % (i + 1, row_name),
                     "; ".join("page %d %s" % (p + 1, describe(line)) for p, line in found) or "not found"):
            continue
        placed.append((i, found[0][0], found[0][1][0].y - MARGIN))
    on_first = [top for i, p, top in placed if p == 0]
    if on_first:
        check(abs(on_first[0] - FIRST_ROW) <= TOLERANCE, "the first row at 80 mm", "%.2f" % on_first[0])
    for (i, p, top), (j, q, next_top) in zip(placed, placed[1:]):
        if p == q:
            check(abs(next_top - top - PITCH) <= 0.3, "row %d 6 mm under row %d (page %d)" % (j + 1, i + 1, p + 1),
                  "%.2f mm" % (next_top - top))
        else:
            check(q == p + 1 and top + PITCH + 4.064 > PAGE_ROOM - 0.01,
                  "row %d starts page %d: row %d was the last that fit" % (j + 1, q + 1, i + 1), "%.2f mm" % top)
    last_page, last_top = (placed[-1][1], placed[-1][2]) if placed else (0, FIRST_ROW - PITCH)
    lines = page_lines[last_page]

    # The installation line under the last row, or nowhere.
    install = [(COLUMNS[0], caption(form, "ppLabel246")), (COLUMNS[1], caption(form, "ppLabel321")),
               (COLUMNS[2], TILES[0]), (COLUMNS[3], FEE), (COLUMNS[4], values["montaza"])]
    base = last_top + PITCH  # where the installation line stands, shown or not
    if installation:
        expect_line(lines, install, "installation line under the last row", base)
    else:
        hits = [describe(line) for page in page_lines for line in page
                if caption(form, "ppLabel246").split()[0] in line_text(line)]
        check(not hits, "no installation line", "; ".join(hits))

    # Summary and signature keep their distances to the installation line,
    # and go on to the next page when they do not fit.
    def summary(cells, what, offset, height):
        top, page = base + offset, last_page
        if top + height > PAGE_ROOM + 0.001 and page + 1 < len(page_lines):
            found = [line for line in page_lines[page + 1] if matches(line, cells)]
            check(len(found) == 1, what + " on page %d" % (page + 2),
                  describe(found[0]) if found else "not found")
            return
        expect_line(page_lines[page], cells, what, top)
    summary([(12.0, caption(form, "ppLabel238")), (90.0, values["dimenzija"])], "stove size line", 12, 4.128)
    # An amount longer than its box pushes its unit to a blank after it.
    summary([(12.0, caption(form, "ppLabel249")), (90.0, values["Edit89"]),
             (115.0, caption(form, "ppLabel251"), True)], "VAT line", 24, 4.128)
    summary([(12.0, caption(form, "ppLabel252")), (90.0, values["Edit94"]),
             (115.0, caption(form, "ppLabel254"), True)], "grand total line", 37, 4.657)
    summary([(150.0, caption(form, "ppLabel320"))], "seller's name", 52, 4.064)

    # The footer on every page, at its place in the footer band.
    for p, lines in enumerate(page_lines):
        expect_line(lines, [(64.558, caption(form, "ppLabel255"))], "footer on page %d" % (p + 1),
                    FOOTER_TOP + 6.085 - MARGIN)
    # Nothing but these, the memo and the date stands on the pages twice.
    texts = [line_text(line) for lines in page_lines for line in lines]
    doubles = sorted(set(t for t in texts if texts.count(t) > 1 and caption(form, "ppLabel255") not in t))
    check(not doubles, "no line printed twice", "; ".join(doubles))


def layout_lines(pdf):
    """pdftotext -layout of the whole file: the lines with text, without
    blanks, page breaks as lines of their own. The blanks go because the
    printer lays glyphs out on its own pixel grid: a dot leader clipped at
    its box runs up to the value after it there, and stops a blank's width
    short of it in the PDF file, where the glyphs keep their font widths."""
    out = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    lines = []
    for line in out.replace("\f", "\n<page>\n").splitlines():
        line = "".join(line.split())
        if line:
            lines.append(line)
    return lines


def compare_file_with_received(folder, name):
    """The program's PDF file reads as the document it sent to the queue:
    the same lines of text, in the same order, on the same pages (the
    places of the words are checked above)."""
    received = layout_lines(os.path.join(folder, name + "-received.pdf"))
    own = layout_lines(os.path.join(folder, name + "-file.pdf"))
    diff = list(difflib.unified_diff(received, own, "received", "file", lineterm="", n=0))
    check(own == received, "%s: the PDF file's text lines are the received document's (%d lines)" %
          (name, len(received)), "\n" + "\n".join(diff[:40]))


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    form = dfmlayout.load(argv[1])
    folder, dates = argv[2], (argv[3], argv[4])
    check_quote(form, folder, "example", dates, 1, installation=True)
    check_quote(form, folder, "many", dates, 2, installation=False)
    # The same quotes printed to the program's own PDF files.
    check_quote(form, folder, "example", dates, 1, installation=True, document="-file")
    check_quote(form, folder, "many", dates, 2, installation=False, document="-file")
    compare_file_with_received(folder, "example")
    compare_file_with_received(folder, "many")
    print("%d check(s) failed" % failures if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
