#!/usr/bin/env python3
"""Writes the quote layout ppReport1 into the main form's resource TForm1.dfm.

The components come from tests/data/quote/quote-components.tsv, the one table
that both this generator and the layout's test read, so the two cannot drift
apart. The logo is resources/quote/logo.jpg (drawn by resources/quote/make_logo.py).

Run from anywhere: python3 resources/make_quote_layout.py
Running it again replaces the block it wrote before; the rest of the form is
left as it is, except that the print button gets its OnClick handler.
"""
import csv
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "tests", "data", "quote", "quote-components.tsv")
LOGO = os.path.join(ROOT, "resources", "quote", "logo.jpg")
FORM = os.path.join(ROOT, "resources", "TForm1.dfm")

# Report settings that differ from the engine's defaults (or that a reader of
# the layout needs to see), in the order they are written.
REPORT_SETTINGS = [
    ("AllowPrintToFile", "True"),
    ("CachePages", "True"),
    ("DeviceType", "'Screen'"),
    ("EmailSettings.ReportFormat", "'PDF'"),
    ("OutlineSettings.CreateNode", "True"),
    ("OutlineSettings.CreatePageNodes", "True"),
    ("OutlineSettings.Enabled", "True"),
    ("OutlineSettings.Visible", "True"),
    ("PrinterSetup.BinName", "'Automatically Select'"),
    ("PrinterSetup.DocumentName", "'Report'"),
    ("PrinterSetup.PaperName", "'A4'"),
    ("PrinterSetup.PrinterName", "'Default'"),
    ("PrinterSetup.PaperSize", "9"),
    ("PrinterSetup.mmMarginBottom", "6350"),
    ("PrinterSetup.mmMarginLeft", "6350"),
    ("PrinterSetup.mmMarginRight", "6350"),
    ("PrinterSetup.mmMarginTop", "6350"),
    ("PrinterSetup.mmPaperHeight", "297000"),
    ("PrinterSetup.mmPaperWidth", "210000"),
    ("Template.FileName", "'ponuda.rtm'"),
    ("Template.Format", "ftASCII"),
    ("TextFileType", "ftTab"),
    ("TextSearchSettings.DefaultString", "'<FindText>'"),
    ("TextSearchSettings.Enabled", "True"),
    ("TextSearchSettings.SearchFromCurrentPage", "True"),
    ("TextSearchSettings.ShowAll", "True"),
    ("Units", "utMillimeters"),
    ("mmColumnWidth", "197300"),
    ("Version", "'10.09'"),
]

BANDS = [
    ("ppDetailBand1", "TppDetailBand",
     [("PrintHeight", "phDynamic"), ("Save", "True"), ("mmBottomOffset", "0"),
      ("mmHeight", "504297"), ("mmPrintPosition", "0")]),
    ("ppFooterBand1", "TppFooterBand",
     [("mmBottomOffset", "0"), ("mmHeight", "13229"), ("mmPrintPosition", "0")]),
]


def quote(text):
    """A string literal of the text form: ASCII only, apostrophes doubled."""
    if any(ord(c) < 32 or ord(c) > 126 for c in text):
        sys.exit("make_quote_layout: non-ASCII or control character in %r" % text)
    return "'" + text.replace("'", "''") + "'"


def thousandths(mm):
    return str(int(round(float(mm) * 1000)))


def font_lines(row):
    style = "[fsBold]" if row["bold"] == "1" else "[]"
    return [("Font.Charset", "DEFAULT_CHARSET"), ("Font.Color", "clBlack"), ("Font.Name", "'Arial'"),
            ("Font.Size", row["font_size"]), ("Font.Style", style)]


def picture_data(path):
    """The picture stream: class name (length-prefixed), data length, the JPEG file."""
    data = open(path, "rb").read()
    name = b"TJPEGImage"
    blob = bytes([len(name)]) + name + len(data).to_bytes(4, "little") + data
    hexed = blob.hex().upper()
    return [hexed[i:i + 64] for i in range(0, len(hexed), 64)]


def component(row, indent):
    pad = " " * indent
    out = [pad + "object %s: %s" % (row["name"], row["class"])]
    props = [("UserName", quote(row["user_name"]))]
    cls = row["class"]
    block = []  # (name, [lines]) for multi-line values
    if cls == "TppLabel":
        props.append(("Caption", quote(row["caption"])))
        props += font_lines(row)
    elif cls == "TppMemo":
        props.append(("CharWrap", "False"))
        props += font_lines(row)
        props.append(("KeepTogether", "True"))
        block.append(("Lines.Strings", [quote(s) for s in row["caption"].split("\\n")]))
        props.append(("Stretch", "True"))
        props.append(("TextAlignment", row["alignment"]))
        props.append(("mmLeading", "0"))
    elif cls == "TppSystemVariable":
        props.append(("DisplayFormat", "'d-mmm-yyyy'"))
        props.append(("Save", "True"))
        props.append(("SaveOrder", "0"))
        props.append(("VarType", "vtDate"))
        props += font_lines(row)
    elif cls == "TppImage":
        props.append(("MaintainAspectRatio", "False"))
        props.append(("Stretch", "True"))
    elif cls == "TppLine":
        props.append(("Weight", "0.75"))
    else:
        sys.exit("make_quote_layout: unknown class %s" % cls)
    if row["transparent"] == "1":
        props.append(("Transparent", "True"))
    if row["visible"] == "0":
        props.append(("Visible", "False"))
    for k, v in props:
        out.append(pad + "  %s = %s" % (k, v))
    for k, lines in block:
        out.append(pad + "  %s = (" % k)
        out += [pad + "    " + s for s in lines[:-1]]
        out.append(pad + "    " + lines[-1] + ")")
    if cls == "TppImage":
        hexed = picture_data(LOGO)
        out.append(pad + "  Picture.Data = {")
        out += [pad + "    " + h for h in hexed[:-1]]
        out.append(pad + "    " + hexed[-1] + "}")
    for k in ("height", "left", "top", "width"):
        out.append(pad + "  mm%s = %s" % (k.capitalize(), thousandths(row[k])))
    out.append(pad + "end")
    return out


def report_block(rows):
    out = ["  object ppReport1: TppReport"]
    out += ["    %s = %s" % kv for kv in REPORT_SETTINGS]
    for band, cls, settings in BANDS:
        out.append("    object %s: %s" % (band, cls))
        out += ["      %s = %s" % kv for kv in settings]
        for row in rows:
            if row["band"] == band:
                out += component(row, 6)
        out.append("    end")
    out.append("    object ppParameterList1: TppParameterList")
    out.append("    end")
    out.append("  end")
    return out


def strip_old_block(lines):
    """Removes a ppReport1 block written earlier (a top-level object of the form)."""
    try:
        start = lines.index("  object ppReport1: TppReport")
    except ValueError:
        return lines, None
    end = lines.index("  end", start)
    return lines[:start] + lines[end + 1:], start


def add_print_handler(lines):
    start = lines.index("      object stampaj: TButton")
    end = lines.index("      end", start)
    if any(l.strip() == "OnClick = stampajClick" for l in lines[start:end]):
        return lines
    return lines[:end] + ["        OnClick = stampajClick"] + lines[end:]


def main():
    with open(TABLE, newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    bands = {b for b, _, _ in BANDS}
    for row in rows:
        if row["band"] not in bands:
            sys.exit("make_quote_layout: %s is in unknown band %s" % (row["name"], row["band"]))
    with open(FORM, newline="") as f:
        text = f.read()
    eol = "\r\n" if "\r\n" in text else "\n"
    lines = text.split(eol)
    lines, at = strip_old_block(lines)
    if at is None:
        at = lines.index("  object XPManifest1: TXPManifest")
    lines = lines[:at] + report_block(rows) + lines[at:]
    lines = add_print_handler(lines)
    with open(FORM, "w", newline="") as f:
        f.write(eol.join(lines))


if __name__ == "__main__":
    main()
