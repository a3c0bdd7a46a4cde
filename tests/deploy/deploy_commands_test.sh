#!/usr/bin/env bash
# Runs the shard and merge commands of deploy/ (Slurm's scripts, the Kubernetes jobs' commands)
# on this machine, two shard indexes one after the other, and checks that they make exactly the
# campaign one hunt makes in one go. What Slurm and Kubernetes themselves do (scheduling, the
# shared volume) cannot be tried here.
#   deploy_commands_test.sh GLITCHMILL_CLI FAULT_PARSER
set -euo pipefail
cli="$1"
parser="$2"
deploy="$(cd "$(dirname "$0")/../../deploy" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/slurm" "$work/k8s/input"
ln -s "$cli" "$work/bin/glitchmill-cli"
export PATH="$work/bin:$PATH"

head -c 32 /dev/zero > "$work/k8s/input/photo.png"
export HUNT_SOURCE="$work/k8s/input/photo.png"
export HUNT_PROGRAM="$parser"
export HUNT_RUNS=40
export HUNT_SEED=3
export HUNT_OPTIONS="--timeout 1.5 --quote"
# shellcheck disable=SC2086
glitchmill-cli hunt "$HUNT_SOURCE" --program "$HUNT_PROGRAM" $HUNT_OPTIONS --runs "$HUNT_RUNS" \
  --seed "$HUNT_SEED" --out "$work/straight" > /dev/null
test -s "$work/straight/findings.jsonl" || { echo "the campaign found nothing to compare"; exit 1; }

same_campaign() {
  if ! cmp "$work/straight/findings.jsonl" "$1/findings.jsonl"; then
    echo "$2: the merged findings differ from one hunt's"
    exit 1
  fi
  for combos in "$work"/straight/run-*.cmb; do
    cmp "$combos" "$1/$(basename "$combos")" || { echo "$2: $(basename "$combos") differs"; exit 1; }
  done
}

# Slurm: the array's tasks 0 and 1 of 2, then the merge.
for index in 0 1; do
  HUNT_SHARED="$work/slurm" SLURM_ARRAY_TASK_ID=$index SLURM_ARRAY_TASK_COUNT=2 \
    SLURM_CPUS_PER_TASK=2 bash "$deploy/slurm/hunt-shard.sbatch" > /dev/null
done
HUNT_SHARED="$work/slurm" bash "$deploy/slurm/hunt-merge.sbatch" > /dev/null
same_campaign "$work/slurm/merged" "Slurm"

# Kubernetes: the container's command of each job, its /shared in a folder of ours.
command_of() {
  # The block under "- |" of the container's args.
  awk '/^ *- \|$/ {inside = 1; next} inside && /^ *[^ ]/ && !/^              / {inside = 0}
       inside {print}' "$1" | sed "s#/shared#$work/k8s#g"
}
for index in 0 1; do
  JOB_COMPLETION_INDEX=$index HUNT_SHARDS=2 sh -c "$(command_of "$deploy/kubernetes/hunt-job.yaml")" \
    > /dev/null
done
sh -c "$(command_of "$deploy/kubernetes/hunt-merge-job.yaml")" > /dev/null
same_campaign "$work/k8s/merged" "Kubernetes"
echo "Slurm's and Kubernetes' shard commands, two shards merged, make the campaign of one hunt."
