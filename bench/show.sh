#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# glyphrank-show against glyphrank on the 300 dpi pages: for a K whose glyph first appears on
# the first page and one whose glyph first appears on the last page, found by trying ranks, the
# medians of RUNS runs (default 30) of glyphrank and of glyphrank-show alone, with --stats,
# with --png and with --page-png,
# taken in rounds that take turns, and their ratios. Needs what run.sh needs.
set -euo pipefail
here=$(realpath "$(dirname "$0")")
top=$(realpath "$here/..")
build="$top/build/bench"
runs=${RUNS:-30}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLYPHRANK_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
"$here/make-corpus.sh" "$build/bench"
out="$here/out"
mkdir -p "$out"
list="$here/corpus/dpi300/list.txt"
first=$(head -1 "$list")
last=$(tail -1 "$list")

# The first rank, of those tried, whose glyph first appears on the page given.
rank_first_on() {  # PAGE
    for k in 1 10 100 300 1000 3000 10000 20000 30000 40000 50000 60000 70000; do
        if [ "$("$build/glyphrank-show" --no-picture "$list" "$k" 4 | cut -f 1)" = "$1" ]; then
            echo "$k"
            return 0
        fi
    done
    echo "no rank tried first appears on $1" >&2
    return 1
}

echo "== commit $(git -C "$top" rev-parse --short HEAD), $(nproc) cores, $(date -u +%Y-%m-%d)"
echo "== glyphrank-show against glyphrank, 24 pages at 300 dpi, medians of $(((runs + 2) / 3 * 3)) runs"
for page in "$first" "$last"; do
    k=$(rank_first_on "$page")
    commands=("$build/glyphrank $list $k 4" "$build/glyphrank-show $list $k 4"
        "$build/glyphrank-show --stats $list $k 4"
        "$build/glyphrank-show --png $out/glyph.png $list $k 4"
        "$build/glyphrank-show --page-png $out/page.png $list $k 4")
    hyperfine -N -w 3 -r 3 "${commands[@]}" >/dev/null 2>&1
    for ((round = 0; round < (runs + 2) / 3; ++round)); do
        hyperfine -N -r 3 --export-json "$out/show.$round.json" "${commands[@]}" >/dev/null 2>&1
    done
    python3 - "$(basename "$page")" "$k" "$out"/show.*.json <<'PY'
import json, statistics, sys
times = {}
for name in sys.argv[3:]:
    for i, result in enumerate(json.load(open(name))["results"]):
        times.setdefault(i, []).extend(result["times"])
m = [statistics.median(times[i]) * 1000 for i in sorted(times)]
print(f"K = {sys.argv[2]:>5} (first on {sys.argv[1]}): glyphrank {m[0]:.1f} ms, "
      f"glyphrank-show {m[1]:.1f} ms ({m[1] / m[0]:.2f} times), "
      f"with --stats {m[2]:.1f} ms ({m[2] / m[0]:.2f} times), "
      f"with --png {m[3]:.1f} ms ({m[3] / m[0]:.2f} times), "
      f"with --page-png {m[4]:.1f} ms ({m[4] / m[0]:.2f} times)")
PY
    rm -f "$out"/show.*.json
done
