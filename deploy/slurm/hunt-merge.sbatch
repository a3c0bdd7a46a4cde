#!/usr/bin/env bash
# Joins the shards' folders in $HUNT_SHARED into $HUNT_SHARED/merged once every shard has ended
# (submit.sh makes it wait for the array). The merge refuses folders of different campaigns.
#SBATCH --job-name=glitchmill-hunt-merge
#SBATCH --output=glitchmill-hunt-merge-%j.log
set -euo pipefail
: "${HUNT_SHARED:?}"
exec glitchmill-cli hunt --merge "$HUNT_SHARED"/shard-* --out "$HUNT_SHARED/merged"
