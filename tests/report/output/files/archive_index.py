#!/usr/bin/env python3
"""Reads a page archive (.raf) on its own and prints its layout.

Output: "D=<data offset> <offset>:<page> ... size=<bytes>" on one line, where
each <offset> is relative to D. Exits with 1 and a reason when the file is
not laid out as an archive: D must be 4 + 8 x N, the offsets must rise inside
the data area and every page stream must start with the component signature.
"""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    if len(data) < 4:
        sys.exit("shorter than 4 bytes")
    (d,) = struct.unpack_from("<i", data, 0)
    if d < 4 or (d - 4) % 8 or d > len(data):
        sys.exit("bad data offset %d" % d)
    entries = [struct.unpack_from("<ii", data, 4 + 8 * i) for i in range((d - 4) // 8)]
    previous = -1
    for offset, page in entries:
        if offset <= previous or d + offset >= len(data):
            sys.exit("bad offset %d for page %d" % (offset, page))
        if data[d + offset:d + offset + 4] != b"TPF0":
            sys.exit("page %d does not start with TPF0" % page)
        previous = offset
    print(" ".join(["D=%d" % d] + ["%d:%d" % e for e in entries] + ["size=%d" % len(data)]))


if __name__ == "__main__":
    main(sys.argv[1])
