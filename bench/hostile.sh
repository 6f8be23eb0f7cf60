#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory of glyphrank on hostile input: headers that claim far more than the file
# holds, broken headers, noise, odd lists and huge ranks, and the shapes that hold the most open
# at once for their width. Prints one line per case: the peak
# in KiB (GNU time), the exit status and the case. Usage: hostile.sh [GLYPHRANK]
set -uo pipefail
here=$(realpath "$(dirname "$0")")
glyphrank=$(realpath "${1:-$here/../build/release/glyphrank}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

image() {  # image NAME HEADER: HEADER then 30 ink bytes
    { printf '%b' "$2"; head -c 30 /dev/zero; } >"$1"
}
image claim_40000x50000.pgm 'P5\n40000 50000\n255\n'
image claim_46341x46341.pgm 'P5\n46341 46341\n255\n'
image claim_65536x65536.pgm 'P5\n65536 65536\n255\n'
image claim_2147483647x1.pgm 'P5\n2147483647 1\n255\n'
image negative.pgm 'P5\n-30 -1\n255\n'
image zero.pgm 'P5\n0 30\n255\n'
image beyond_32_bits.pgm 'P5\n4294967326 99999999999\n255\n'
{ head -c 150 /dev/zero | tr '\0' 'P'; printf '\n30 1\n255\n'; head -c 30 /dev/zero; } >long_first_line.pgm
printf 'P5' >only_p5.pgm
: >empty.pgm
head -c 1000000 /dev/urandom >noise.pgm
# Images whose rows hold thousands of runs of components that stay open, and a column of a
# hundred million rows: a 20000 x 20000 checkerboard, as many vertical stripes (400 MB each) and
# a 1 x 100,000,000 column (100 MB); a 6000 x 6000 checkerboard, 8000 x 8000 noise of half ink
# and one row of 20,000,000 alternating pixels. BIG=0 leaves them out.
if [ "${BIG:-1}" != 0 ]; then
    python3 - <<'PY'
import random
def checkerboard(name, side, rows):
    with open(name, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (side, side))
        for y in range(side):
            out.write(rows[y % 2])
side = 20000
even = bytes([0, 255]) * (side // 2)
odd = bytes([255, 0]) * (side // 2)
checkerboard("checkerboard.pgm", side, (even, odd))
checkerboard("stripes.pgm", side, (even, even))
checkerboard("checkerboard6000.pgm", 6000, (bytes([0, 255]) * 3000, bytes([255, 0]) * 3000))
with open("column.pgm", "wb") as out:
    out.write(b"P5\n1 100000000\n255\n")
    for _ in range(100):
        out.write(bytes(1000000))
noise = random.Random(8)
table = [bytes(0 if (b >> i) & 1 else 255 for i in range(8)) for b in range(256)]
with open("noise8000.pgm", "wb") as out:
    out.write(b"P5\n8000 8000\n255\n")
    for _ in range(8000):
        out.write(b"".join(table[b] for b in noise.randbytes(1000)))
with open("row20000000.pgm", "wb") as out:
    out.write(b"P5\n20000000 1\n255\n")
    out.write(bytes([0, 255]) * 10000000)
# The widest shapes for the components they hold open: two rows of vertical dominoes,
# vertical stripes eight rows high, and a column of dots beside column 0 (its head takes them).
pairs = bytes([0, 255]) * 5000000
with open("dominoes.pgm", "wb") as out:
    out.write(b"P5\n10000000 2\n255\n" + pairs + pairs)
with open("stripes2000000x8.pgm", "wb") as out:
    out.write(b"P5\n2000000 8\n255\n" + bytes([0, 255]) * 1000000 * 8)
with open("column_of_dots.pgm", "wb") as out:
    out.write(b"P5\n2 10000000\n255\n" + bytes([0, 0, 0, 255]) * 5000000)
# A tree of one-pixel strokes whose branches end at the same distance from its middle.
side = 16384
tree = bytearray(b"\xff" * (side * side))
todo = [(side // 2, side // 2, side // 4)]
while todo:
    cx, cy, size = todo.pop()
    if size < 2:
        continue
    tree[cy * side + cx - size:cy * side + cx + size + 1] = bytes(2 * size + 1)
    for x in (cx - size, cx + size):
        tree[(cy - size) * side + x:(cy + size + 1) * side + x:side] = bytes(2 * size + 1)
    todo += [(cx + dx, cy + dy, size // 2) for dx in (-size, size) for dy in (-size, size)]
with open("tree16384.pgm", "wb") as out:
    out.write(b"P5\n16384 16384\n255\n" + tree)
PY
fi
# A page of isolated dots: 1,002,001 components.
{ printf 'P5\n2002 2002\n255\n'; python3 -c "
import sys
row_ink = bytes(0 if x % 2 == 0 else 255 for x in range(2002))
row_bg = bytes([255]) * 2002
sys.stdout.buffer.write((row_ink + row_bg) * 1001)"; } >dots.pgm

run() {  # run DESCRIPTION LIST K MIN_AREA
    local status
    /usr/bin/time -f "%M %e" -o peak "$glyphrank" "$2" "$3" "$4" >/dev/null 2>&1
    status=$?
    read -r kib seconds < <(tail -1 peak)
    printf '%8s KiB  %6.2f s  exit %d  %s\n' "$kib" "$seconds" "$status" "$1"
}
echo "peak resident memory (GNU time), time, exit status, case"

for f in *.pgm; do
    echo "$work/$f" >"list_$f.txt"
    run "$f, $(stat -c %s "$f") bytes" "list_$f.txt" 1 0
done
printf '%s\n' "$work" /dev/null "$work/list.txt" "$work/missing.pgm" >list.txt
run "list naming a directory, /dev/null, itself, a missing file" list.txt 1 0
for _ in $(seq 100); do echo "$work/dots.pgm"; done >repeated.txt
run "the dots page named 100 times, K = 100" repeated.txt 100 0
head -c 100000 /dev/urandom >noise_list.txt
run "a list of binary noise" noise_list.txt 1 0
{ head -c 8000 /dev/zero | tr '\0' 'x'; echo; } >long_name.txt
run "a list holding a name of 8000 characters" long_name.txt 1 0
run "dots page, K = 2147483647, MIN_AREA = -2147483648" "list_dots.pgm.txt" 2147483647 -2147483648
# Where a glyph of the dense images must be written, and the widest shapes, against the bound
# of 1.1 times the raster, 32 bytes a column and 12 a row, plus 8 MB.
if [ "${BIG:-1}" != 0 ]; then
    for case in "checkerboard.pgm 1" "checkerboard6000.pgm 1" "noise8000.pgm 100000" \
        "dominoes.pgm 0" "stripes2000000x8.pgm 0" "column_of_dots.pgm 0" "tree16384.pgm 100"; do
        read -r f min_area <<<"$case"
        read -r width height < <(sed -n 2p "$f")
        bound=$(python3 -c "print(int((1.1 * $(stat -c %s "$f") + 32 * $width + 12 * $height + 8e6) / 1024))")
        run "$f, MIN_AREA = $min_area (bound $bound KiB)" "list_$f.txt" 1 "$min_area"
    done
fi
