#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark: builds the release binary and the benchmark tools, renders the corpus when it
# is missing, then prints
#   - glyphrank LIST 100 4 against cat of the same files (the floor: reading the bytes), on
#     the 300 dpi pages, in one hyperfine run, with the ratio of the medians;
#   - the peak resident memory of glyphrank against the largest raster;
#   - the cost per megapixel at 150, 300 and 600 dpi;
#   - the bordered pages (a dark ragged border around each 300 dpi page): peak memory and time
#     for K = 100 and K = 1000;
#   - the expensive valid images: time, pixels and the glyph bytes they hold, and the rings
#     image at K = 300.
# BASELINE=PATH adds another glyphrank binary to the comparison with cat, in the same run.
# Needs cmake, g++, hyperfine, GNU time, ghostscript and netpbm. Run from anywhere.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build="$top/build/bench"
runs=${RUNS:-30}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLYPHRANK_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
glyphrank="$build/glyphrank"
"$here/make-corpus.sh" "$build/bench"
corpus="$here/corpus"
out="$here/out"
mkdir -p "$out"

median() {  # median JSON INDEX -> seconds
    python3 -c "import json,sys; print(json.load(open('$1'))['results'][$2]['median'])"
}

echo "== commit $(git -C "$top" rev-parse --short HEAD), $(nproc) cores, $(date -u +%Y-%m-%d)"

echo "== 300 dpi pages: glyphrank against cat"
list="$corpus/dpi300/list.txt"
mapfile -t files <"$list"
commands=("$glyphrank $list 100 4" "cat ${files[*]}")
[ -n "${BASELINE:-}" ] && commands+=("$BASELINE $list 100 4")
hyperfine -N -w 3 -r "$runs" --export-json "$out/floor.json" "${commands[@]}" >/dev/null
python3 - "$out/floor.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(f"median glyphrank {r[0]['median']*1000:.1f} ms, cat {r[1]['median']*1000:.1f} ms, "
      f"ratio {r[0]['median']/r[1]['median']:.2f}")
if len(r) > 2:
    print(f"median baseline {r[2]['median']*1000:.1f} ms, ratio {r[2]['median']/r[1]['median']:.2f}")
PY

echo "== dense and sparse text against cat (manual: bash(1) by groff; sparse: half a page)"
for kind in manual dpi300 sparse; do
    list="$corpus/$kind/list.txt"
    mapfile -t files <"$list"
    ink=$(python3 - "${files[@]}" <<'PY'
import sys
zeros = total = 0
for name in sys.argv[1:]:
    data = open(name, "rb").read()
    raster = data[data.index(b"255\n") + 4:]
    zeros += raster.count(0)
    total += len(raster)
print(f"{100 * zeros / total:.1f}")
PY
)
    commands=("$glyphrank $list 100 4" "cat ${files[*]}")
    [ -n "${BASELINE:-}" ] && commands+=("$BASELINE $list 100 4")
    hyperfine -N -w 3 -r "$runs" --export-json "$out/$kind.json" "${commands[@]}" >/dev/null
    python3 - "$out/$kind.json" "$kind" "$ink" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
line = (f"{sys.argv[2]:<7} {sys.argv[3]:>4} % ink: glyphrank {r[0]['median']*1000:.1f} ms, "
        f"cat {r[1]['median']*1000:.1f} ms, ratio {r[0]['median']/r[1]['median']:.2f}")
if len(r) > 2:
    line += f"; baseline ratio {r[2]['median']/r[1]['median']:.2f}"
print(line)
PY
done

echo "== peak resident memory (K = 100)"
for dpi in 150 300 600; do
    list="$corpus/dpi$dpi/list.txt"
    largest=$(xargs stat -c %s <"$list" | sort -n | tail -1)
    peak=$(/usr/bin/time -f %M "$glyphrank" "$list" 100 4 2>&1 >/dev/null | tail -1)
    echo "$dpi dpi: peak $((peak / 1024)) MiB, largest raster $((largest / 1048576)) MiB"
done

echo "== cost per megapixel"
for dpi in 150 300 600; do
    list="$corpus/dpi$dpi/list.txt"
    pixels=$(xargs stat -c %s <"$list" | paste -sd+ | bc)
    hyperfine -N -w 2 -r "$runs" --export-json "$out/dpi$dpi.json" "$glyphrank $list 100 4" \
        >/dev/null 2>&1
    seconds=$(median "$out/dpi$dpi.json" 0)
    python3 -c "print(f'$dpi dpi: {$seconds*1000:.1f} ms for {$pixels/1e6:.0f} Mpx, {$seconds*1e9/$pixels:.3f} ms/Mpx')"
done

echo "== bordered 300 dpi pages: peak resident memory and time"
list="$corpus/bordered/list.txt"
for k in 100 1000; do
    hyperfine -N -w 1 -r 5 --export-json "$out/bordered.json" "$glyphrank $list $k 4" >/dev/null 2>&1
    peak=$(/usr/bin/time -f %M "$glyphrank" "$list" "$k" 4 2>&1 >/dev/null | tail -1)
    printf 'K = %-5d peak %d MiB  %.1f ms\n' "$k" "$((peak / 1024))" \
        "$(python3 -c "print($(median "$out/bordered.json" 0)*1000)")"
done

echo "== expensive valid images (K = 100, MIN_AREA 0; glyph bytes: all glyphs, by the model)"
while read -r image; do
    echo "$image" >"$out/one.txt"
    read -r _ pixels glyphs bytes < <("$build/bench/glyph_stats" "$out/one.txt" 0 </dev/null)
    hyperfine -N -i -w 1 -r 5 --export-json "$out/one.json" "$glyphrank $out/one.txt 100 0" \
        </dev/null >/dev/null 2>&1
    seconds=$(median "$out/one.json" 0)
    peak=$(/usr/bin/time -f %M "$glyphrank" "$out/one.txt" 100 0 2>&1 >/dev/null </dev/null | tail -1 || true)
    printf '%-10s %6.1f ms  %5.1f Mpx  %8d glyphs  %10.1f MB of glyphs  peak %d MiB\n' \
        "$(basename "$image" .pgm)" "$(python3 -c "print($seconds*1000)")" \
        "$(python3 -c "print($pixels/1e6)")" "$glyphs" "$(python3 -c "print($bytes/1e6)")" \
        "$((peak / 1024))"
done <"$corpus/pathological/list.txt"
grep rings "$corpus/pathological/list.txt" >"$out/one.txt"
peak=$(/usr/bin/time -f %M "$glyphrank" "$out/one.txt" 300 0 2>&1 >/dev/null </dev/null | tail -1)
hyperfine -N -w 1 -r 5 --export-json "$out/one.json" "$glyphrank $out/one.txt 300 0" >/dev/null 2>&1
printf 'rings, K = 300: %.1f ms, peak %d MiB\n' \
    "$(python3 -c "print($(median "$out/one.json" 0)*1000)")" "$((peak / 1024))"
