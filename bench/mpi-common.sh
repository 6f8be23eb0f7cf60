# SPDX-License-Identifier: MIT
# Sourced by the MPI benchmarks: the medians of commands' times over rounds that take turns,
# one a line, in seconds. A round runs every command once, so that a slow spell of a shared
# machine falls on all alike. Uses $out for its files and $runs for the rounds.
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
