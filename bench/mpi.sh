#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The MPI benchmark: the 300 dpi pages repeated to COPIES x 24 pages (4800 by default), handled
# by glyphrank-mpi with N = 1, 2, 4, 8 and 14 processes (as far as the machine has cores),
# start-up included, against one glyphrank and cat of the same files, in one hyperfine run.
# Prints the medians, the speed-up over glyphrank, the peak memory of every process and the
# bytes the processes send, and draws bench/mpi-speedup.png with gnuplot.
# Needs what run.sh needs, Open MPI (libopenmpi-dev openmpi-bin) and gnuplot.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build="$top/build/bench-mpi"
runs=${RUNS:-5}
copies=${COPIES:-200}
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLYPHRANK_BENCH=ON -DGLYPHRANK_MPI=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
"$here/make-corpus.sh" "$build/bench"
out="$here/out"
mkdir -p "$out"
list="$out/pages$copies.txt"
for _ in $(seq "$copies"); do cat "$here/corpus/dpi300/list.txt"; done >"$list"
pages=$(wc -l <"$list")

cores=$(nproc)
counts=()
for n in 1 2 4 8 14; do [ "$n" -le "$cores" ] && counts+=("$n"); done
commands=("$build/glyphrank $list 100 4" "xargs cat <$list >/dev/null")
for n in "${counts[@]}"; do
    commands+=("mpirun -n $n --oversubscribe --bind-to core $build/glyphrank-mpi $list 100 4")
done

echo "== commit $(git -C "$top" rev-parse --short HEAD), $cores cores, $(date -u +%Y-%m-%d)"
echo "== $pages pages at 300 dpi, K = 100"
hyperfine -w 1 -r "$runs" --export-json "$out/mpi.json" "${commands[@]}" >/dev/null
python3 - "$out/mpi.json" "$out/mpi.dat" "${counts[@]}" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
counts = sys.argv[3:]
single, cat = r[0]["median"], r[1]["median"]
print(f"glyphrank {single:.2f} s, cat {cat:.2f} s")
with open(sys.argv[2], "w") as dat:
    for n, result in zip(counts, r[2:]):
        t = result["median"]
        print(f"N = {n:>2}: {t:.2f} s, {single / t:.2f} times glyphrank, {t / cat:.2f} times cat")
        dat.write(f"{n} {single / t}\n")
PY

echo "== peak resident memory of every process, N = ${counts[-1]}"
cat >"$out/peak.sh" <<SH
#!/bin/sh
exec /usr/bin/time -f %M -o "$out/peak.\$OMPI_COMM_WORLD_RANK" "\$@"
SH
chmod +x "$out/peak.sh"
mpirun -n "${counts[-1]}" --oversubscribe "$out/peak.sh" "$build/glyphrank-mpi" "$list" 100 4 \
    >/dev/null
for ((rank = 0; rank < ${counts[-1]}; rank++)); do
    printf '%d:%d MiB ' "$rank" "$(($(tail -1 "$out/peak.$rank") / 1024))"
done
echo
echo "glyphrank alone: $(($(/usr/bin/time -f %M "$build/glyphrank" "$list" 100 4 2>&1 >/dev/null | tail -1) / 1024)) MiB"

echo "== bytes sent"
"$build/bench/packed_size" "$list" 100 4

gnuplot <<GP
set terminal pngcairo size 800,560
set output "$here/mpi-speedup.png"
set title "glyphrank-mpi, $pages pages at 300 dpi, K = 100 ($cores cores)"
set xlabel "processes"
set ylabel "speed-up over one glyphrank"
set key top left
set grid
set xrange [0:${counts[-1]} + 1]
set yrange [0:${counts[-1]} + 1]
plot x title "ideal" with lines dashtype 2 linecolor rgb "#888888", \
     "$out/mpi.dat" using 1:2 title "measured" with linespoints pointtype 7 linecolor rgb "#1f5fa8"
GP
echo "drew $here/mpi-speedup.png"
