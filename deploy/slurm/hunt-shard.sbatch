#!/usr/bin/env bash
# One shard of a hunt per task of a Slurm job array, each into a folder of its own on a file
# system every node shares; hunt-merge.sbatch joins them once all have ended. submit.sh submits
# both. What to hunt comes from the environment (sbatch exports it):
#   HUNT_SOURCE   the file to corrupt copies of (on the shared file system)
#   HUNT_PROGRAM  the test program (installed on every node, or on the shared file system)
#   HUNT_RUNS     the campaign's runs, all shards together
#   HUNT_SEED     the campaign's seed: the same on every shard, or they make different campaigns
#   HUNT_SHARED   the shared folder the shards' folders are made in
#   HUNT_OPTIONS  more options of glitchmill-cli hunt (--before, --count, --when, --timeout ...)
#SBATCH --job-name=glitchmill-hunt
#SBATCH --cpus-per-task=2
#SBATCH --output=glitchmill-hunt-%A_%a.log
set -euo pipefail
: "${HUNT_SOURCE:?}" "${HUNT_PROGRAM:?}" "${HUNT_RUNS:?}" "${HUNT_SEED:?}" "${HUNT_SHARED:?}"
index="${SLURM_ARRAY_TASK_ID:?submit this as a job array: sbatch --array=0-N-1}"
shards="${SLURM_ARRAY_TASK_COUNT:?}"
# A task that was stopped and started again (requeued) goes on with the runs it has left.
# shellcheck disable=SC2086  # HUNT_OPTIONS holds several words on purpose
exec glitchmill-cli hunt "$HUNT_SOURCE" --program "$HUNT_PROGRAM" ${HUNT_OPTIONS:-} \
  --runs "$HUNT_RUNS" --seed "$HUNT_SEED" --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --shard "$index/$shards" --out "$HUNT_SHARED/shard-$index"
