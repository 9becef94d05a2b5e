#!/usr/bin/env bash
# The merge of the N part files of a split search, once all parts are done:
#   sbatch --dependency=afterok:ARRAY_JOB tools/slurm/merge.sbatch N
#SBATCH --job-name=pellatro-merge
#SBATCH --output=pellatro-merge-%j.out
set -euo pipefail
files=()
for ((k = 1; k <= $1; ++k)); do files+=("pellatro-part-$k-of-$1.txt"); done
exec "${PELLATRO:-pellatro}" --merge "${files[@]}"
