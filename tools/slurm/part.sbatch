#!/usr/bin/env bash
# One part of a split search, as a task of a Slurm job array:
#   sbatch --array=1-N tools/slurm/part.sbatch PUZZLE N
# Writes pellatro-part-K-of-N.txt in the working folder, K the array task.
#SBATCH --job-name=pellatro-part
#SBATCH --output=pellatro-part-%a-of-%A.out
#SBATCH --requeue
set -euo pipefail
exec "${PELLATRO:-pellatro}" --puzzle "$1" --part "$SLURM_ARRAY_TASK_ID/$2" -q --jobs "${SLURM_CPUS_PER_TASK:-1}"
