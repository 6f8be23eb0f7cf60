#!/bin/bash
# SPDX-License-Identifier: MIT
# glyphrank-mpi as a Slurm batch job: the glyph of rank K among the images of LIST, written
# into ANSWER whole or not at all.
#
#     sbatch [--ntasks=N] glyphrank.sbatch LIST K MIN_AREA ANSWER
#
# The job ends with glyphrank's status: 0 ANSWER holds the line; 1 no glyph of rank K, 2 the
# answer could not be written, 3 out of memory, each leaving ANSWER as it was. A process that
# dies fails the whole job. Set GLYPHRANK_MPI to run a glyphrank-mpi other than the installed
# one.
#SBATCH --job-name=glyphrank
#SBATCH --ntasks=4
#SBATCH --output=glyphrank-%j.log
set -euo pipefail
if [ $# -ne 4 ]; then
    echo "usage: sbatch glyphrank.sbatch LIST K MIN_AREA ANSWER" >&2
    exit 2
fi
exec srun --mpi=pmix --kill-on-bad-exit=1 "${GLYPHRANK_MPI:-glyphrank-mpi}" -o "$4" -- "$1" "$2" "$3"
