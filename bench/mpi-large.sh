#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# glyphrank-mpi on glyphs that are large and alike, and on a short list of large pages:
#   - 40 pages of 1500 x 1500, each one checkerboard component whose glyph shares all but its
#     last 16 characters with the others' (boards.py), MIN_AREA 1000, K 21: glyphrank against
#     glyphrank-mpi at N = 2, 4, 6, 8 and 16 (as far as the machine has cores), medians of
#     rounds that take turns, and the peak resident memory of every process at N = 8;
#   - 16 such pages of 6000 x 6000, short names (a list of 240 bytes), at N = 16 (or the
#     machine's cores): the wall time against the slowest page alone and the start-up, and the
#     peak of every process, which shows which of them read an image.
# With BASELINE_MPI=PATH, another glyphrank-mpi beside it at every N. Needs what mpi.sh needs.
set -euo pipefail
here=$(realpath "$(dirname "$0")")
top=$(realpath "$here/..")
build="$top/build/bench-mpi"
runs=${RUNS:-5}
# shellcheck source=bench/mpi-common.sh
source "$here/mpi-common.sh"
plain_open_mpi
build_mpi_tools "$top" "$build"
out="$here/out/large"
mkdir -p "$out"
[ -f "$out/boards1500/list.txt" ] || "$here/boards.py" 1500 40 "$out/boards1500"
[ -f "$out/boards6000/list.txt" ] || "$here/boards.py" 6000 16 "$out/boards6000"
mpi="$build/glyphrank-mpi"
cores=$(nproc)

# shellcheck disable=SC2016  # expanded by the shell of each process
peaks() {  # peaks N ARGS...: each process's peak resident memory, in MiB
    local n=$1
    shift
    mpirun -n "$n" --oversubscribe \
        sh -c 'exec /usr/bin/time -f %M -o "$0.$PMIX_RANK" "$@"' "$out/peak" "$mpi" "$@" >/dev/null
    for ((rank = 0; rank < n; rank++)); do printf '%d ' "$(($(tail -1 "$out/peak.$rank") / 1024))"; done
    echo
}

echo "== commit $(git -C "$top" rev-parse --short HEAD), $cores cores, $(date -u +%Y-%m-%d)"
cd "$out/boards1500"
counts=()
for n in 2 4 6 8 16; do if [ "$n" -le "$cores" ]; then counts+=("$n"); fi; done
commands=("$build/glyphrank list.txt 21 1000")
for n in "${counts[@]}"; do
    commands+=("mpirun -n $n --oversubscribe --bind-to core $mpi list.txt 21 1000")
    if [ -n "${BASELINE_MPI:-}" ]; then
        commands+=("mpirun -n $n --oversubscribe --bind-to core $BASELINE_MPI list.txt 21 1000")
    fi
done
mapfile -t t < <(medians boards "${commands[@]}")
echo "40 boards of 1500 x 1500, K 21, MIN_AREA 1000: glyphrank ${t[0]} s"
at=1
for n in "${counts[@]}"; do
    line="N = $n: ${t[$at]} s, $(python3 -c "print(f'{${t[$at]} / ${t[0]}:.2f}')") of glyphrank's time"
    at=$((at + 1))
    if [ -n "${BASELINE_MPI:-}" ]; then
        line+="; baseline ${t[$at]} s"
        at=$((at + 1))
    fi
    echo "$line"
done
n=8
if [ "$cores" -lt 8 ]; then n=$cores; fi
echo "peak MiB of each process at N = $n: $(peaks "$n" list.txt 21 1000)"
echo "glyphrank's peak: $(($(/usr/bin/time -f %M "$build/glyphrank" list.txt 21 1000 2>&1 >/dev/null | tail -1) / 1024)) MiB"

cd "$out/boards6000"
n=16
if [ "$cores" -lt 16 ]; then n=$cores; fi
head -"$n" list.txt >short.txt
head -1 list.txt >one.txt
# The start-up: a job on one page of one pixel.
printf 'P5\n1 1\n255\n\0' >dot.pgm
echo dot.pgm >dot.txt
mapfile -t s < <(medians short "mpirun -n $n --oversubscribe $mpi -o $out/answer.txt short.txt 5 1000" \
    "$build/glyphrank one.txt 1 1000" "mpirun -n $n --oversubscribe $mpi dot.txt 1 0")
echo "$n boards of 6000 x 6000, a list of $(stat -c %s short.txt) bytes, N = $n: ${s[0]} s; one page alone ${s[1]} s, start-up ${s[2]} s: $(python3 -c "print(f'{${s[0]} / (${s[1]} + ${s[2]}):.2f}')") of the two"
echo "peak MiB of each process: $(peaks "$n" short.txt 5 1000)"
