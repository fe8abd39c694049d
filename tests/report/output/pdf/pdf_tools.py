#!/usr/bin/env python3
"""Checks of written PDF files with tools we did not write, for the PDF tests.

  pdf_tools.py check FILE        qpdf --check; exit 0 only when qpdf finds no
                                 error and no warning (its report goes to
                                 stdout)
  pdf_tools.py info FILE         pdfinfo's report
  pdf_tools.py stream FILE N     the decoded data of stream object N (qpdf)
  pdf_tools.py text FILE         pdftotext -layout of the whole file
"""
import subprocess
import sys


# The Debian package of each tool (scripts/setup installs them).
PACKAGES = {"qpdf": "qpdf", "pdfinfo": "poppler-utils", "pdftotext": "poppler-utils"}


class Missing(Exception):
    """A tool is not installed; the message says which package to install."""


def capture(args):
    """Runs a tool and answers its result; Missing when it is not installed."""
    try:
        return subprocess.run(args, capture_output=True)
    except FileNotFoundError:
        raise Missing("%s is missing: install the Debian package %s (scripts/setup installs it)"
                      % (args[0], PACKAGES[args[0]]))


def run(args):
    """Runs a tool: its report to our stdout, its complaints to our stderr."""
    result = capture(args)
    sys.stdout.buffer.write(result.stdout)
    sys.stderr.buffer.write(result.stderr)
    return result.returncode


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    command, path = argv[1], argv[2]
    if command == "check":
        result = capture(["qpdf", "--check", path])
        sys.stdout.buffer.write(result.stdout + result.stderr)
        code, text = result.returncode, (result.stdout + result.stderr).decode("utf-8", "replace")
        # qpdf answers 3 for warnings; a repaired file must fail the test too.
        return 0 if code == 0 and "WARNING" not in text.upper() else 1
    if command == "info":
        return run(["pdfinfo", path])
    if command == "stream" and len(argv) == 4:
        return run(["qpdf", "--show-object=" + argv[3], "--filtered-stream-data", path])
    if command == "text":
        return run(["pdftotext", "-layout", path, "-"])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Missing as missing:
        # On both outputs: the tests show what the tool wrote.
        print(missing)
        print(missing, file=sys.stderr)
        sys.exit(1)
