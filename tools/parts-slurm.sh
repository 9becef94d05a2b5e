#!/usr/bin/env bash
# Submits the N parts of a puzzle's search to Slurm as one job array, and the
# merge of their part files as a job that starts once every part has ended
# well (afterok). Both run in the working folder, which every node must see
# (a shared file system); the merge appends the record of one run of the
# whole puzzle to PellatroSolutions.txt there, and its console goes to
# pellatro-merge-JOB.out.
#
#   tools/parts-slurm.sh PUZZLE N [SBATCH-OPTION]...
#
# The options go to both sbatch calls (a partition, a time limit, a
# --cpus-per-task that each part uses as its --jobs). PELLATRO names the
# program when it is not on the nodes' PATH. Prints the two job ids. A part
# that fails holds the merge back: run it again by hand, or requeue it
# (scontrol requeue JOB_K), and the merge follows.
set -euo pipefail
if [[ $# -lt 2 ]]; then
    echo "usage: tools/parts-slurm.sh PUZZLE N [SBATCH-OPTION]..." >&2
    exit 2
fi
puzzle="$1" parts="$2"
shift 2
if ! [[ "$parts" =~ ^[1-9][0-9]*$ ]]; then
    echo "parts-slurm.sh: N must be a number of parts from 1, not '$parts'" >&2
    exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
array="$(sbatch --parsable --array="1-$parts" "$@" "$here/slurm/part.sbatch" "$puzzle" "$parts")"
array="${array%%;*}"  # "JOB;CLUSTER" on a multi-cluster set-up
merge="$(sbatch --parsable --dependency="afterok:$array" "$@" "$here/slurm/merge.sbatch" "$parts")"
echo "parts: job $array, merge: job ${merge%%;*}"
