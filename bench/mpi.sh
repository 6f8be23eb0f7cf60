#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The MPI benchmark: the 300 dpi pages repeated to COPIES x 24 pages (4800 by default), handled
# by glyphrank-mpi with N = 1, 2, 4, 8 and 14 processes (as far as the machine has cores),
# start-up included, with no MCA or hwloc settings in the environment, in rounds that take
# turns beside
#   - one glyphrank and one cat of the same files,
#   - 8 concurrent cats of an 8-way split of the list (the floor: the machine's memory
#     bandwidth for copying the pages out of the page cache) and 8 concurrent glyphranks on
#     the same split (what perfect scaling of the single-threaded program gives), and
#   - the job at the largest N with --progress, and
#   - with BASELINE_MPI=PATH, another glyphrank-mpi at N = 8 (given the single-machine
#     settings, which an older one needs to start quickly).
# Then the start-up (a list of one image, N = 8), the work at N = 8 (the job less its
# start-up) against the 8 glyphranks, and, run as root with Debian's Slurm (CLUSTER=0 skips
# it), the same job on the three nodes of tests/slurm/cluster.sh (N = 6 across the three
# against N = 6 on one, and their start-ups); a middle rank beside rank 100 on the sparse
# pages (time, and the largest process's peak against glyphrank's). Prints the medians, the speed-ups, the peak memory
# of every process on a list of 100 names and on one of 1,000,000 names, and the bytes the
# processes send; draws bench/mpi-speedup.png with gnuplot.
# Needs what run.sh needs, Open MPI (libopenmpi-dev openmpi-bin), GNU time and gnuplot.
set -euo pipefail
here=$(realpath "$(dirname "$0")")
top=$(realpath "$here/..")
build="$top/build/bench-mpi"
runs=${RUNS:-5}
copies=${COPIES:-200}
# shellcheck source=bench/mpi-common.sh
source "$here/mpi-common.sh"
plain_open_mpi
build_mpi_tools "$top" "$build"
"$here/make-corpus.sh" "$build/bench"
out="$here/out"
mkdir -p "$out"
list="$out/pages$copies.txt"
for _ in $(seq "$copies"); do cat "$here/corpus/dpi300/list.txt"; done >"$list"
pages=$(wc -l <"$list")
rm -f "$out"/split8.*
split -n l/8 -d "$list" "$out/split8."
one="$out/one.txt"
head -1 "$list" >"$one"


cores=$(nproc)
counts=()
for n in 1 2 4 8 14; do if [ "$n" -le "$cores" ]; then counts+=("$n"); fi; done
mpi="$build/glyphrank-mpi"
single_machine="--mca pml ob1 --mca btl self,vader"
commands=("$build/glyphrank $list 100 4" "xargs cat <$list >/dev/null"
    "for f in $out/split8.*; do xargs cat <\$f >/dev/null & done; wait"
    "for f in $out/split8.*; do $build/glyphrank \$f 100 4 >/dev/null & done; wait")
for n in "${counts[@]}"; do
    commands+=("mpirun -n $n --oversubscribe --bind-to core $mpi $list 100 4")
done
# The cost of --progress: the same job at the largest N, its log thrown away.
commands+=("mpirun -n ${counts[-1]} --oversubscribe --bind-to core $mpi --progress $list 100 4 2>/dev/null")
if [ -n "${BASELINE_MPI:-}" ]; then
    commands+=("mpirun -n 8 --oversubscribe --bind-to core $single_machine $BASELINE_MPI $list 100 4")
fi
start_ups=("mpirun -n 8 --oversubscribe $mpi $one 100 4" "mpirun -n 8 --oversubscribe /bin/true")
if [ -n "${BASELINE_MPI:-}" ]; then
    start_ups+=("mpirun -n 8 --oversubscribe $BASELINE_MPI $one 100 4"
        "mpirun -n 8 --oversubscribe $single_machine $BASELINE_MPI $one 100 4")
fi

echo "== commit $(git -C "$top" rev-parse --short HEAD), $cores cores, $(date -u +%Y-%m-%d)"
echo "== $pages pages at 300 dpi, K = 100, medians of $runs rounds that take turns"
mapfile -t r < <(medians mpi "${commands[@]}")
mapfile -t s < <(medians start "${start_ups[@]}")
python3 - "$out/mpi.dat" "${#counts[@]}" "${counts[@]}" -- "${r[@]}" -- "${s[@]}" \
    "${BASELINE_MPI:+baseline}" <<'PY'
import sys
args = sys.argv[1:]
dat, k = args[0], int(args[1])
counts = args[2:2 + k]
rest = args[2 + k:]
first = rest.index("--")
second = rest.index("--", first + 1)
r = [float(x) for x in rest[first + 1:second]]
s = [float(x) for x in rest[second + 1:] if x not in ("baseline", "")]
baseline = "baseline" in rest
single, cat, floor, split = r[:4]
jobs = r[4:4 + k]
print(f"glyphrank {single:.2f} s, cat {cat:.2f} s")
print(f"8 concurrent cats of an 8-way split (the floor) {floor:.2f} s; "
      f"8 concurrent glyphranks on it {split:.2f} s, {split / floor:.2f} times the floor")
with open(dat, "w") as out:
    for n, job in zip(counts, jobs):
        print(f"N = {n:>2}: {job:.2f} s, {single / job:.2f} times glyphrank, "
              f"{job / floor:.2f} times the floor")
        out.write(f"{n} {single / job} {single / floor} {single / split}\n")
start, true = s[0], s[1]
print(f"start-up, one image, N = 8: {start * 1000:.0f} ms (mpirun -n 8 /bin/true {true * 1000:.0f} ms)")
if "8" in counts:
    job = jobs[counts.index("8")]
    work = job - start
    print(f"work at N = 8, start-up excluded: {work:.2f} s, {work / split:.2f} times the 8 glyphranks")
progress = r[4 + k]
print(f"N = {counts[-1]} with --progress: {progress:.2f} s, {progress / jobs[-1]:.3f} of the time without")
if baseline:
    old = r[5 + k]
    print(f"baseline at N = 8, single-machine settings: {old:.2f} s; this one takes "
          f"{jobs[counts.index('8')] / old:.3f} of its time")
    print(f"baseline start-up: {s[2] * 1000:.0f} ms with no settings, {s[3] * 1000:.0f} ms "
          f"with the single-machine ones; work at N = 8 {old - s[3]:.2f} s")
PY

if [ "${CLUSTER:-1}" != 0 ] && [ "$(id -u)" = 0 ]; then
    cluster="$out/cluster"
    trap '"$top/tests/slurm/cluster.sh" stop "$cluster"' EXIT
    "$top/tests/slurm/cluster.sh" start "$cluster" >/dev/null
    export SLURM_CONF="$cluster/slurm.conf"
    srun="srun --quiet --mpi=pmix --overcommit"
    echo "== the same job under srun, 6 processes, on one node and across the three"
    mapfile -t c < <(medians cluster "$srun -N 1 -n 6 $mpi $list 100 4" \
        "$srun -N 3 -n 6 $mpi $list 100 4" "$srun -N 1 -n 6 $mpi $one 100 4" \
        "$srun -N 3 -n 6 $mpi $one 100 4" "$srun -N 3 -n 3 /bin/true")
    echo "N = 6 on one node ${c[0]} s (start-up ${c[2]} s); across three nodes ${c[1]} s (start-up ${c[3]} s); srun -N 3 -n 3 /bin/true ${c[4]} s"
    "$top/tests/slurm/cluster.sh" stop "$cluster"
    trap - EXIT
fi

# Peak resident memory of every process, by process number.
# shellcheck disable=SC2016  # expanded by the shell of each process
peaks() {  # peaks N LIST
    mpirun -n "$1" --oversubscribe \
        sh -c 'exec /usr/bin/time -f %M -o "$0.$PMIX_RANK" "$@"' "$out/peak" \
        "$mpi" "$2" 100 4 >/dev/null || true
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

# The ranking at a middle rank beside rank 100: the sparse pages, 40 times over, MIN_AREA 0, at
# N = 8 (or as many cores as there are), in rounds that take turns; the largest process's peak
# and glyphrank's own at the same rank.
sparse="$out/sparse40.txt"
for _ in $(seq 40); do cat "$here/corpus/sparse/list.txt"; done >"$sparse"
glyphs=$("$build/glyphrank-show" --stats --no-picture "$sparse" 1 0 2>&1 >/dev/null |
    sed -n 's/.*rank 1 of \([0-9]*\)$/\1/p')
middle=$((glyphs / 2))
m=8
if [ "$cores" -lt 8 ]; then m=$cores; fi
echo "== $(wc -l <"$sparse") sparse pages, $glyphs glyphs at MIN_AREA 0, N = $m"
mapfile -t t < <(medians ranks "mpirun -n $m --oversubscribe --bind-to core $mpi $sparse 100 0" \
    "mpirun -n $m --oversubscribe --bind-to core $mpi $sparse $middle 0" \
    "$build/glyphrank $sparse $middle 0")
largest() {  # largest K: the largest peak of the job's processes, in MiB
    mpirun -n "$m" --oversubscribe \
        sh -c 'exec /usr/bin/time -f %M -o "$0.$PMIX_RANK" "$@"' "$out/peak" \
        "$mpi" "$sparse" "$1" 0 >/dev/null
    for ((rank = 0; rank < m; rank++)); do tail -1 "$out/peak.$rank"; done |
        sort -n | tail -1 | awk '{ print int($1 / 1024) }'
}
alone=$(($(/usr/bin/time -f %M "$build/glyphrank" "$sparse" "$middle" 0 2>&1 >/dev/null | tail -1) / 1024))
large=$(largest "$middle")
python3 - "${t[@]}" "$(largest 100)" "$large" "$alone" "$middle" <<'PY'
import sys
k100, middle, alone, peak100, peak, peak_alone, rank = sys.argv[1:8]
print(f"K = 100: {float(k100):.2f} s, largest process {peak100} MiB")
print(f"K = {rank}: {float(middle):.2f} s, {float(middle) / float(k100):.2f} times K = 100, "
      f"largest process {peak} MiB, {int(peak) / int(peak_alone):.2f} of glyphrank's")
print(f"glyphrank alone at K = {rank}: {float(alone):.2f} s, {peak_alone} MiB")
PY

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
     "$out/mpi.dat" using 1:3 title "floor: 8 concurrent cats" with lines dashtype 3 linecolor rgb "#aa3333", \\
     "$out/mpi.dat" using (8):4 every ::0::0 title "8 concurrent glyphranks" with points pointtype 5 linecolor rgb "#333333", \\
     "$out/mpi.dat" using 1:2 title "glyphrank-mpi" with linespoints pointtype 7 linecolor rgb "#1f5fa8"
GP
echo "drew $here/mpi-speedup.png"
