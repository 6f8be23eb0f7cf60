#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The MPI benchmark: the 300 dpi pages repeated to COPIES x 24 pages (4800 by default), handled
# by glyphrank-mpi with N = 1, 2, 4, 8 and 14 processes (as far as the machine has cores),
# start-up included, with Open MPI's default settings and with the single-machine ones
# (--mca pml ob1 --mca btl self,vader), in one hyperfine run beside
#   - one glyphrank and one cat of the same files, and
#   - 8 concurrent cats of an 8-way split of the list (the floor: the machine's memory
#     bandwidth for copying the pages out of the page cache) and 8 concurrent glyphranks on
#     the same split (what perfect scaling of the single-threaded program gives).
# Prints the medians, the speed-up over glyphrank and the ratio to the floor, the peak memory
# of every process on a list of 100 names and on one of 1,000,000 names, and the bytes the
# processes send; draws bench/mpi-speedup.png with gnuplot.
# Needs what run.sh needs, Open MPI (libopenmpi-dev openmpi-bin), GNU time and gnuplot.
set -euo pipefail
here=$(realpath "$(dirname "$0")")
top=$(realpath "$here/..")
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
rm -f "$out"/split8.*
split -n l/8 -d "$list" "$out/split8."

cores=$(nproc)
counts=()
for n in 1 2 4 8 14; do if [ "$n" -le "$cores" ]; then counts+=("$n"); fi; done
single_machine="--mca pml ob1 --mca btl self,vader"
commands=("$build/glyphrank $list 100 4" "xargs cat <$list >/dev/null"
    "for f in $out/split8.*; do xargs cat <\$f >/dev/null & done; wait"
    "for f in $out/split8.*; do $build/glyphrank \$f 100 4 >/dev/null & done; wait")
for n in "${counts[@]}"; do
    commands+=("mpirun -n $n --oversubscribe --bind-to core $build/glyphrank-mpi $list 100 4")
done
for n in "${counts[@]}"; do
    commands+=("mpirun -n $n --oversubscribe --bind-to core $single_machine $build/glyphrank-mpi $list 100 4")
done

echo "== commit $(git -C "$top" rev-parse --short HEAD), $cores cores, $(date -u +%Y-%m-%d)"
echo "== $pages pages at 300 dpi, K = 100, medians of $runs rounds that take turns"
# A round runs every command once, so that a slow spell of a shared machine falls on all alike.
hyperfine -w 1 -r 1 "${commands[@]}" >/dev/null  # warm the page cache
rm -f "$out"/mpi.*.json
for ((round = 0; round < runs; ++round)); do
    hyperfine -r 1 --export-json "$out/mpi.$round.json" "${commands[@]}" >/dev/null
done
python3 - "$out/mpi.dat" "$out"/mpi.*.json -- "${counts[@]}" <<'PY'
import json, statistics, sys
args = sys.argv[1:]
marker = args.index("--")
times = {}
for name in args[1:marker]:
    for i, result in enumerate(json.load(open(name))["results"]):
        times.setdefault(i, []).extend(result["times"])
r = [statistics.median(times[i]) for i in sorted(times)]
counts = args[marker + 1:]
single, cat, floor, split = r[:4]
default, machine = r[4:4 + len(counts)], r[4 + len(counts):]
print(f"glyphrank {single:.2f} s, cat {cat:.2f} s")
print(f"8 concurrent cats of an 8-way split (the floor) {floor:.2f} s; "
      f"8 concurrent glyphranks on it {split:.2f} s, {split / floor:.2f} times the floor")
with open(args[0], "w") as dat:
    for n, d, m in zip(counts, default, machine):
        print(f"N = {n:>2}: default {d:.2f} s, {single / d:.2f} times glyphrank, {d / floor:.2f} "
              f"times the floor; single-machine {m:.2f} s, {single / m:.2f} times glyphrank, "
              f"{m / floor:.2f} times the floor")
        dat.write(f"{n} {single / d} {single / m} {single / floor} {single / split}\n")
PY

# Peak resident memory of every process, by process number.
peaks() {  # peaks N LIST
    mpirun -n "$1" --oversubscribe $single_machine \
        sh -c 'exec /usr/bin/time -f %M -o "$0.$PMIX_RANK" "$@"' "$out/peak" \
        "$build/glyphrank-mpi" "$2" 100 4 >/dev/null || true
    for ((rank = 0; rank < $1; rank++)); do
        printf '%d:%d MiB ' "$rank" "$(($(tail -1 "$out/peak.$rank") / 1024))"
    done
    echo
}
n=${counts[-1]}
head -100 "$list" >"$out/names100.txt"
python3 - "$out/names100.txt" "$out/names1000000.txt" <<'PY'
import sys
real = open(sys.argv[1]).read().split()
with open(sys.argv[2], "w") as out:
    out.write("\n".join(real) + "\n")
    for i in range(1000000 - len(real)):
        out.write(f"/nonexistent/scans/volume-{i // 1000:04d}/page-{i:07d}.pgm\n")
PY
echo "== peak resident memory of every process, N = $n"
echo "100 names ($(stat -c %s "$out/names100.txt") bytes):"
peaks "$n" "$out/names100.txt"
echo "1,000,000 names ($(stat -c %s "$out/names1000000.txt") bytes, the same 100 pages and missing names):"
peaks "$n" "$out/names1000000.txt"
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
set yrange [0:*]
plot x title "ideal" with lines dashtype 2 linecolor rgb "#888888", \\
     "$out/mpi.dat" using 1:4 title "floor: 8 concurrent cats" with lines dashtype 3 linecolor rgb "#aa3333", \\
     "$out/mpi.dat" using (8):5 every ::0::0 title "8 concurrent glyphranks" with points pointtype 5 linecolor rgb "#333333", \\
     "$out/mpi.dat" using 1:2 title "default settings" with linespoints pointtype 7 linecolor rgb "#1f5fa8", \\
     "$out/mpi.dat" using 1:3 title "single-machine settings" with linespoints pointtype 9 linecolor rgb "#2a8a3a"
GP
echo "drew $here/mpi-speedup.png"
