# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the MPI benchmarks: what they share.

# What a user runs: Open MPI and hwloc as installed, without MCA or hwloc settings (as root too).
plain_open_mpi() {
    export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
    local variable
    for variable in $(compgen -e); do
        case "$variable" in OMPI_MCA_* | HWLOC_*) unset "$variable" ;; esac
    done
}

# The release build of glyphrank, glyphrank-mpi and the benchmark's tools into BUILD.
build_mpi_tools() {  # build_mpi_tools TOP BUILD
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DGLYPHRANK_BENCH=ON -DGLYPHRANK_MPI=ON \
        -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$2" -j "$(nproc)" >/dev/null
}

# The medians of commands' times over rounds that take turns, one a line, in seconds. A round
# runs every command once, so that a slow spell of a shared machine falls on all alike. Uses
# $out for its files and $runs for the rounds.
# shellcheck disable=SC2154  # $out and $runs are the caller's
medians() {  # medians NAME COMMAND...
    local name=$1
    shift
    hyperfine -w 1 -r 1 "$@" >/dev/null  # warms the page cache
    rm -f "$out/$name".*.json
    for ((round = 0; round < runs; ++round)); do
        hyperfine -r 1 --export-json "$out/$name.$round.json" "$@" >/dev/null
    done
    python3 - "$out/$name".*.json <<'PY'
import json, statistics, sys
times = {}
for name in sys.argv[1:]:
    for i, result in enumerate(json.load(open(name))["results"]):
        times.setdefault(i, []).extend(result["times"])
for i in sorted(times):
    print(f"{statistics.median(times[i]):.4f}")
PY
}
