#!/bin/bash
# SPDX-License-Identifier: MIT
# glyphrank-mpi as a Slurm batch job: the glyph of rank K among the images of LIST, written
# into ANSWER whole or not at all.
#
#     sbatch [--ntasks=N] glyphrank.sbatch LIST K MIN_AREA ANSWER
#
# The job ends with glyphrank's status: 0 ANSWER holds the line; 1 no glyph of rank K, 2 the
# answer could not be written, 3 out of memory, each leaving ANSWER as it was. A process that
# dies fails the whole job, and so do tasks that could not be started (status 125) and a
# glyphrank-mpi that is not there (status 127, as a shell says of a command it cannot find).
# Set GLYPHRANK_MPI to run a glyphrank-mpi other than the installed one.
#SBATCH --job-name=glyphrank
#SBATCH --ntasks=4
#SBATCH --output=glyphrank-%j.log
set -euo pipefail
if [ $# -ne 4 ]; then
    echo "usage: sbatch glyphrank.sbatch LIST K MIN_AREA ANSWER" >&2
    exit 2
fi
answer=$4
program=${GLYPHRANK_MPI:-glyphrank-mpi}
if ! command -v -- "$program" >/dev/null; then
    echo "glyphrank.sbatch: $program: no such program (set GLYPHRANK_MPI to its path)" >&2
    exit 127
fi

# The file ANSWER names now, as device and inode; empty when there is none.
answer_file() { stat -L -c %d:%i -- "$answer" 2>/dev/null || true; }

# srun returns 0 when it could not start the tasks at all. A run that succeeds renames a new
# file to a regular ANSWER, so status 0 with the same file as before means nothing ran.
before=$(answer_file)
regular=false
if [ -z "$before" ] || [ -f "$answer" ]; then regular=true; fi
status=0
srun --mpi=pmix --kill-on-bad-exit=1 "$program" -o "$answer" -- \
    "$1" "$2" "$3" || status=$?
if [ "$status" -eq 0 ] && [ "$regular" = true ] && [ "$(answer_file)" = "$before" ]; then
    echo "glyphrank.sbatch: srun returned 0 but $answer was not written: the tasks did not run" >&2
    exit 125
fi
exit "$status"
