#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes pages that are each one checkerboard component (8-connected) whose last row differs
# from the other pages' only in its last 16 columns: every glyph the size of its page, and
# the glyphs share all but their last characters. Usage: boards.py SIDE PAGES DIR; writes
# DIR/board-NN.pgm and DIR/list.txt naming them by short names (as written, from DIR).
import os
import random
import sys

side, pages, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
os.makedirs(folder, exist_ok=True)
random.seed(side * 1000 + pages)
even = (b"\x00\xff" * (side // 2 + 1))[:side]
odd = (b"\xff\x00" * (side // 2 + 1))[:side]
names = []
for page in range(pages):
    last = bytearray(even if (side - 1) % 2 == 0 else odd)
    for x in range(side - 16, side):
        last[x] = 0 if random.random() < 0.5 else 255
    name = f"board-{page:02d}.pgm"
    with open(os.path.join(folder, name), "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (side, side))
        for y in range(side - 1):
            out.write(even if y % 2 == 0 else odd)
        out.write(bytes(last))
    names.append(name)
with open(os.path.join(folder, "list.txt"), "w") as out:
    out.write("\n".join(names) + "\n")
