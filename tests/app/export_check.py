"""Checks the files that QuoteExportTest printed from the quote's preview,
knowing only their formats.

    export_check.py text <file> <date> <pages>
        The delimited text file (tab-separated): read with the csv module it
        is exactly one record holding the date; it ends with CRLF when the
        quote has more than one page (the date's page is not the last).
    export_check.py reporttext <file> <lines> [<amount> ...]
        The page-grid text file: UTF-8 without a byte order mark, lines
        ended by CRLF except the last (which is empty when the file ends
        with CRLF), no other line breaks or trailing blanks, <lines> lines
        in all (over every page), and each
        amount on some line with no letter or digit next to it.
    export_check.py archive <file> <page number> ...
        The page archive: D (32-bit little-endian) = 4 + 8 x N, then N index
        entries (offset from D, absolute page number), then the pages as
        component streams, each starting with "TPF0" and ending where the
        next begins (the last at the file's end); the outline entry's class
        only in the last page.
    export_check.py pdf <file> <pages> [<text> ...]
        The PDF file: qpdf --check finds neither an error nor a warning,
        pdfinfo counts <pages> pages, and each text stands on some line of
        pdftotext -layout, with no letter or digit next to it.

Exit status 0 when the file passes; otherwise a message on stderr and 1.
"""
import csv
import io
import re
import struct
import subprocess
import sys


class CheckFailed(Exception):
    pass


def check(ok, what):
    if not ok:
        raise CheckFailed(what)


def check_text(path, date, pages):
    data = open(path, "rb").read()
    check(not data.startswith(b"\xef\xbb\xbf"), "no byte order mark")
    text = data.decode("utf-8")
    records = list(csv.reader(io.StringIO(text, newline=""), delimiter="\t", quoting=csv.QUOTE_NONE,
                              lineterminator="\r\n"))
    check(records == [[date]], "one record holding the date, got %r" % records)
    check(text.endswith("\r\n") == (int(pages) > 1), "CRLF after the record only when a page follows: %r" % text)


def check_report_text(path, line_count, amounts):
    data = open(path, "rb").read()
    check(not data.startswith(b"\xef\xbb\xbf"), "no byte order mark")
    text = data.decode("utf-8")
    lines = text.split("\r\n")
    for n, line in enumerate(lines, 1):
        check("\r" not in line and "\n" not in line, "line %d has a stray line break" % n)
        check(line == line.rstrip(), "line %d has trailing blanks" % n)
    check(len(lines) == int(line_count), "%d lines, not %s" % (len(lines), line_count))
    for amount in amounts:
        pattern = re.compile(r"(?<![0-9A-Za-z])%s(?![0-9A-Za-z])" % re.escape(amount))
        check(any(pattern.search(line) for line in lines), "%s stands on no line" % amount)


def check_archive(path, page_numbers):
    data = open(path, "rb").read()
    n = len(page_numbers)
    check(len(data) >= 4 + 8 * n, "%d bytes is too short" % len(data))
    (d,) = struct.unpack_from("<i", data, 0)
    check(d == 4 + 8 * n, "D = %d for %d pages" % (d, n))
    entries = [struct.unpack_from("<ii", data, 4 + 8 * i) for i in range(n)]
    check([e[1] for e in entries] == page_numbers, "page numbers %r" % [e[1] for e in entries])
    offsets = [e[0] for e in entries] + [len(data) - d]
    check(offsets[0] == 0, "the first page starts at D")
    for i in range(n):
        check(offsets[i] < offsets[i + 1], "page %d has no bytes" % (i + 1))
        stream = data[d + offsets[i]:d + offsets[i + 1]]
        check(stream.startswith(b"TPF0"), "page %d does not start with TPF0" % (i + 1))
        check(b"TppPage" in stream[:64], "page %d is no TppPage stream" % (i + 1))
        has_outline = b"TppOutlineDrawCommand" in stream
        check(has_outline == (i == n - 1), "outline entry in page %d: %s" % (i + 1, has_outline))


def check_pdf(path, pages, texts):
    qpdf = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
    report = qpdf.stdout + qpdf.stderr
    check(qpdf.returncode == 0 and "warning" not in report.lower(), "qpdf --check: %s" % report.strip())
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    found = re.search(r"^Pages:\s+(\d+)$", info, re.M)
    check(found and found.group(1) == pages, "%s pages, not %s" % (found.group(1) if found else "no", pages))
    lines = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    for text in texts:
        pattern = re.compile(r"(?<![0-9A-Za-z])%s(?![0-9A-Za-z])" % re.escape(text))
        check(any(pattern.search(line) for line in lines), "%r stands on no line" % text)


def main(argv):
    try:
        if len(argv) == 5 and argv[1] == "text":
            check_text(argv[2], argv[3], argv[4])
        elif len(argv) >= 4 and argv[1] == "reporttext":
            check_report_text(argv[2], argv[3], argv[4:])
        elif len(argv) >= 4 and argv[1] == "pdf":
            check_pdf(argv[2], argv[3], argv[4:])
        elif len(argv) >= 3 and argv[1] == "archive":
            check_archive(argv[2], [int(a) for a in argv[3:]])
        else:
            sys.stderr.write(__doc__)
            return 2
    except (CheckFailed, OSError, UnicodeDecodeError, csv.Error, struct.error, subprocess.CalledProcessError) as e:
        sys.stderr.write("%s: %s\n" % (argv[2], e))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
