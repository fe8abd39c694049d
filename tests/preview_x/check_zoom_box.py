"""Checks that an edit box on a screenshot shows its text whole.

    check_zoom_box.py <screenshot> <left> <top> <right> <bottom> <ink width>

The box lies at left, top, right, bottom on the screen (as PreviewUnderX
logs it); the ink width is how many pixel columns its text spans when drawn
alone in the toolbar's font. Inside the box, clear of its frame, the columns
with ink (pixels darker than mid-grey) have to span exactly as many: a text
cut off at the box's text area spans fewer. Exits with 1 when they do not.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import screenshot_image  # noqa: E402

FRAME = (2, 3)  # pixels left clear of the box's frame, across and down


def main(argv):
    if len(argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    image = screenshot_image.Image(argv[1])
    left, top, right, bottom, want = (int(v) for v in argv[2:])
    columns = [x for x in range(left + FRAME[0], right - FRAME[0])
               if any(sum(image.at(x, y)) < 3 * 128 for y in range(top + FRAME[1], bottom - FRAME[1]))]
    got = columns[-1] + 1 - columns[0] if columns else 0
    where = "%d..%d" % (columns[0], columns[-1] + 1) if columns else "none"
    print("%s the box %d..%d shows ink in columns %s: %d wide, the text alone %d" %
          ("PASS" if got == want else "FAIL", left, right, where, got, want))
    return 0 if got == want else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
