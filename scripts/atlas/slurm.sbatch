#!/usr/bin/env bash
# Surveys a seed list into an atlas on a Slurm cluster: a job array, one shard
# of the list per task (each with --cpus-per-task cores, writing its own
# FOLDER/part-K.db), and a merge job that runs once every task has finished
# (FOLDER/atlas.db). A task that was stopped continues where it stopped when
# requeued or submitted again.
#
#   scripts/atlas/slurm.sbatch FOLDER SEEDS [--tasks N] [--cpus C] [--wait] [-- ATLAS_ADD_OPTION...]
#
# Run it as a plain command on the login node: it submits itself (sbatch) as
# the array and the merge job. FOLDER must be on storage every node sees.
# zorvtool is $ZORVTOOL, or the one on PATH. Example:
#   scripts/atlas/slurm.sbatch /shared/atlas -2147483648-2147483647 --tasks 1000 --cpus 16
#SBATCH --job-name=zorv-atlas
set -euo pipefail

zorvtool=${ZORVTOOL:-zorvtool}

usage() {
  echo "usage: slurm.sbatch FOLDER SEEDS [--tasks N] [--cpus C] [--wait] [-- ATLAS_ADD_OPTION...]" >&2
  exit 2
}

# Inside the array: this task's shard.
if [[ ${1:-} == --task ]]; then
  folder=$2 seeds=$3 tasks=$4
  shift 4
  part=${SLURM_ARRAY_TASK_ID:?the task runs inside a Slurm job array}
  exec "$zorvtool" atlas add "$folder/part-$part.db" "$seeds" --shard "$part/$tasks" \
    --jobs "${SLURM_CPUS_PER_TASK:-1}" -q "$@"
fi

# After the array: one atlas of all the parts.
if [[ ${1:-} == --merge ]]; then
  folder=$2 seeds=$3 tasks=$4
  parts=()
  for ((part = 1; part <= tasks; ++part)); do parts+=("$folder/part-$part.db"); done
  "$zorvtool" atlas merge "$folder/atlas.db" "${parts[@]}"
  exec "$zorvtool" atlas status "$folder/atlas.db" "$seeds"
fi

# On the login node: submit the array and the merge job.
(($# >= 2)) || usage
folder=$1 seeds=$2
shift 2
tasks=4 cpus=4 wait=()
while (($# > 0)); do
  case $1 in
    --tasks) tasks=${2:?}; shift 2 ;;
    --cpus) cpus=${2:?}; shift 2 ;;
    --wait) wait=(--wait); shift ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[[ $tasks =~ ^[1-9][0-9]*$ && $cpus =~ ^[1-9][0-9]*$ ]] || usage
mkdir -p "$folder/logs"
script=$(realpath "${BASH_SOURCE[0]}")
export ZORVTOOL=$zorvtool
array=$(sbatch --parsable --array="1-$tasks" --cpus-per-task="$cpus" --output="$folder/logs/part-%a.log" \
  "$script" --task "$folder" "$seeds" "$tasks" "$@")
array=${array%%;*}
echo "slurm.sbatch: job array $array: $tasks tasks of $cpus cores into $folder/part-K.db"
merge=$(sbatch --parsable "${wait[@]}" --dependency="afterok:$array" --kill-on-invalid-dep=yes --output="$folder/logs/merge.log" \
  "$script" --merge "$folder" "$seeds" "$tasks")
echo "slurm.sbatch: merge job ${merge%%;*} writes $folder/atlas.db once the array has finished"
