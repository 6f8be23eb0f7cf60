#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The glyphrank module on a greyscale page read with numpy alone: the page thresholded to black
# and white, its glyphs of a few ranks, and the boxes of its largest glyphs.
#
#     python3 examples/glyphs.py [PAGE.pgm]     (default: examples/letter.pgm)
import pathlib
import sys

import numpy

import glyphrank


def read_pgm(path):
    """A raw PGM (P5) page of one byte a pixel, read with numpy alone."""
    data = pathlib.Path(path).read_bytes()
    words, at = [], 0
    while len(words) < 4:  # the magic number, the width, the height, the maximum value
        while data[at : at + 1].isspace():
            at += 1
        start = at
        while not data[at : at + 1].isspace():
            at += 1
        words.append(data[start:at])
    width, height = int(words[1]), int(words[2])
    return numpy.frombuffer(data, dtype=numpy.uint8, count=width * height, offset=at + 1).reshape(height, width)


def main():
    page_name = sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).with_name("letter.pgm")
    grey = read_pgm(page_name)
    # Ink is the value 0: a grey scan thresholded at half its range first.
    page = numpy.where(grey < 128, 0, 255).astype(numpy.uint8)

    for k in (1, 10, 100):
        print(f"rank {k}: {glyphrank.rank([page], k, 4)}")
    largest = sorted(glyphrank.glyphs(page, 4), key=lambda g: g.area, reverse=True)[:3]
    for glyph in largest:
        print(f"{glyph.width} x {glyph.height} at ({glyph.x}, {glyph.y}): {glyph.area} pixels")


if __name__ == "__main__":
    main()
