#!/usr/bin/env bash
# Submits a hunt of SHARDS array tasks and the merge that waits for all of them:
#   HUNT_SOURCE=... HUNT_PROGRAM=... HUNT_RUNS=... HUNT_SEED=... HUNT_SHARED=... \
#     bash deploy/slurm/submit.sh SHARDS
set -euo pipefail
cd "$(dirname "$0")"
shards="${1:?how many shards}"
array=$(sbatch --parsable --export=ALL --array="0-$((shards - 1))" hunt-shard.sbatch)
sbatch --export=ALL --dependency="afterok:${array%%;*}" hunt-merge.sbatch
