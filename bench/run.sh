#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark: builds the release binary and the benchmark tools, renders the corpus when it
# is missing, then prints
#   - glyphrank LIST 100 4 against cat of the same files (the floor: reading the bytes), on
#     dense, plain and sparse 300 dpi pages, in rounds that take turns, with the ratio of
#     the medians;
#   - the same under each row scan target the processor runs (GLYPHRANK_ISA);
#   - the peak resident memory of glyphrank against the largest raster;
#   - the cost per megapixel at 150, 300 and 600 dpi;
#   - the bordered pages (a dark ragged border around each 300 dpi page): peak memory and time
#     for K = 100 and K = 1000;
#   - the expensive valid images: time, pixels and the glyph bytes they hold, and the rings
#     image at K = 300.
# BASELINE=PATH adds another glyphrank binary to the comparison with cat, in the same rounds, and
# the ratio of this binary's time to its: that ratio holds still where the ratio to cat moves
# with the page cache (the share of it in large folios, from folios.py, is printed beside).
# Needs cmake, g++, hyperfine, GNU time, ghostscript and netpbm. Run from anywhere.
set -euo pipefail
here=$(realpath "$(dirname "$0")")
top=$(realpath "$here/..")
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

# Times glyphrank, cat and the baseline on one list in rounds of three runs each, taking turns,
# so that a slow spell of a shared machine falls on all of them alike; prints the medians.
against_cat() {  # KIND INK
    local list="$corpus/$1/list.txt" round rounds=$(((runs + 2) / 3))
    mapfile -t files <"$list"
    local commands=("$glyphrank $list 100 4" "cat ${files[*]}")
    if [ -n "${BASELINE:-}" ]; then commands+=("$BASELINE $list 100 4"); fi
    hyperfine -N -w 3 -r 3 "${commands[@]}" >/dev/null 2>&1  # warm the page cache
    for ((round = 0; round < rounds; ++round)); do
        hyperfine -N -r 3 --export-json "$out/$1.$round.json" "${commands[@]}" >/dev/null 2>&1
    done
    python3 - "$1" "$2" "$out/$1".*.json <<'PY'
import json, statistics, sys
times = {}
for name in sys.argv[3:]:
    for i, result in enumerate(json.load(open(name))["results"]):
        times.setdefault(i, []).extend(result["times"])
m = [statistics.median(times[i]) * 1000 for i in sorted(times)]
line = (f"{sys.argv[1]:<7} {sys.argv[2]:>4} % ink: glyphrank {m[0]:.1f} ms, cat {m[1]:.1f} ms, "
        f"ratio {m[0] / m[1]:.2f}")
if len(m) > 2:
    line += (f"; baseline {m[2]:.1f} ms, ratio {m[2] / m[1]:.2f}; "
             f"this binary takes {m[0] / m[2]:.3f} of the baseline's time")
print(line)
PY
    rm -f "$out/$1".*.json
    # The copy out of the page cache, and so cat, is faster where more of it is large folios.
    echo "        $(python3 "$here/folios.py" "${files[@]}")"
}

ink_share() {  # KIND -> percentage of raster bytes that are ink
    mapfile -t files <"$corpus/$1/list.txt"
    python3 - "${files[@]}" <<'PY'
import sys
zeros = total = 0
for name in sys.argv[1:]:
    data = open(name, "rb").read()
    raster = data[data.index(b"255\n") + 4:]
    zeros += raster.count(0)
    total += len(raster)
print(f"{100 * zeros / total:.1f}")
PY
}

echo "== glyphrank LIST 100 4 against cat of the same files, medians of $(((runs + 2) / 3 * 3)) runs"
echo "   (manual: bash(1) set by groff; dpi300: the rendered pages; sparse: half a page each)"
for kind in manual dpi300 sparse; do
    against_cat "$kind" "$(ink_share "$kind")"
done

# Each row scan target this build and processor have (the twin of AVX-512 apart: it is for the
# tests), against the preferred one, in rounds that take turns.
echo "== glyphrank LIST 100 4 under each row scan target, medians of $(((runs + 2) / 3 * 3)) runs"
mapfile -t targets < <("$build/bench/scan_targets" | grep -vx 'avx512-twin')
for kind in dpi300 sparse; do
    list="$corpus/$kind/list.txt"
    commands=()
    for target in "${targets[@]}"; do
        commands+=("env GLYPHRANK_ISA=$target $glyphrank $list 100 4")
    done
    hyperfine -N -w 3 -r 3 "${commands[@]}" >/dev/null 2>&1
    for ((round = 0; round < (runs + 2) / 3; ++round)); do
        hyperfine -N -r 3 --export-json "$out/targets.$round.json" "${commands[@]}" >/dev/null 2>&1
    done
    python3 - "$kind" "${targets[*]}" "$out"/targets.*.json <<'PY'
import json, statistics, sys
names = sys.argv[2].split()
times = {}
for name in sys.argv[3:]:
    for i, result in enumerate(json.load(open(name))["results"]):
        times.setdefault(i, []).extend(result["times"])
m = [statistics.median(times[i]) * 1000 for i in sorted(times)]
print(f"{sys.argv[1]:<7} " + ", ".join(f"{n} {t:.1f} ms ({t / m[0]:.3f})" for n, t in zip(names, m)))
PY
    rm -f "$out"/targets.*.json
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
