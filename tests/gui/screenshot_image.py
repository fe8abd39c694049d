"""Screenshots of the X screen as pixels, for the window tests' checkers.

The screenshot is read through ImageMagick's `convert` as a binary PPM.
"""

import subprocess

from wait_limit import WAIT_LIMIT


class Image:
    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True,
                              timeout=WAIT_LIMIT).stdout
        fields, pos = [], 0
        while len(fields) < 4:  # magic, width, height, maximum value
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]
        if len(self.pixels) < self.width * self.height * 3:
            raise ValueError("short PPM data")

    def at(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("(%d, %d) is off the screen" % (x, y))
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])
