#!/usr/bin/env python3
"""Inflates zlib streams with Python's zlib and compares them with the data.

  zlib_check.py DATA ZLIB [DATA ZLIB ...]

For each pair, ZLIB must be one complete zlib stream (header, data, adler32
trailer, nothing after it) that inflates to exactly the bytes of DATA. Prints
one line per pair ("ok ZLIB" or "FAIL ZLIB: reason"); exits 0 only when every
pair is ok.
"""
import sys
import zlib


def check(data_path, zlib_path):
    with open(data_path, "rb") as f:
        data = f.read()
    with open(zlib_path, "rb") as f:
        packed = f.read()
    inflater = zlib.decompressobj()
    try:
        out = inflater.decompress(packed) + inflater.flush()
    except zlib.error as e:
        return "not a zlib stream: %s" % e
    if not inflater.eof:
        return "stream ends early (%d bytes)" % len(packed)
    if inflater.unused_data:
        return "%d bytes after the end of the stream" % len(inflater.unused_data)
    if out != data:
        return "inflates to %d bytes that differ from the %d expected" % (len(out), len(data))
    return None


def main(argv):
    pairs = argv[1:]
    if not pairs or len(pairs) % 2:
        sys.stderr.write(__doc__)
        return 2
    failed = False
    for i in range(0, len(pairs), 2):
        reason = check(pairs[i], pairs[i + 1])
        if reason:
            failed = True
            print("FAIL %s: %s" % (pairs[i + 1], reason))
        else:
            print("ok %s" % pairs[i + 1])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
