#!/usr/bin/env bash
# The README's batch examples, run as written from a folder laid out as a clean clone with its
# build (build/ there is the build under test, scripts/ the source's): each must succeed, the
# fit must find R1, and each sharded sweep put back together (the shell's, GNU parallel's over
# eight shards of one field and of a two-field grid, and the Slurm job array's, its sbatch
# stood in for by running each task with the variables Slurm sets) must be the whole sweep run
# in one process, byte for byte.
# Usage: readme_examples_test.sh README.md BUILD_DIR
set -euo pipefail
readme="$(realpath "$1")"
build="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$build" build
ln -s "$(dirname "$readme")/scripts" scripts
command -v parallel > /dev/null || { echo "GNU parallel is not installed (apt-get install parallel)" >&2; exit 1; }

# Slurm's sbatch stood in for: each task of --array=FIRST-LAST run in turn, with the task's id
# and the array's count of tasks set as Slurm sets them.
sbatch() {
  local array="${1#--array=}" task
  shift
  local first="${array%-*}" last="${array#*-}"
  for ((task = first; task <= last; task++)); do
    SLURM_ARRAY_TASK_ID="$task" SLURM_ARRAY_TASK_COUNT="$((last - first + 1))" bash "$@"
  done
}
export -f sbatch

# The shell blocks of the "Batch runs" section.
awk '/^## Batch runs/ { on = 1; next } /^## / { on = 0 } on' "$readme" |
  awk '/^```sh/ { code = 1; next } /^```/ { code = 0 } code' > examples.sh
[ -s examples.sh ] || { echo "no examples in the README's Batch runs section" >&2; exit 1; }

bash -euo pipefail examples.sh > output.txt
grep -q '^At t=' output.txt || { echo "the report example printed no report" >&2; exit 1; }
grep -q '^largest |VC2|: [0-9.]* V at t = ' output.txt ||
  { echo "the CSV example printed no result" >&2; exit 1; }
grep -q '^Fit of IL1 to capture.csv: 2500 points, ' output.txt ||
  { echo "the fit example printed no fit" >&2; exit 1; }
grep -q '^R1=10\.0000' fitted.txt || { echo "the fit example saved no fitted R1" >&2; exit 1; }

# The sweep the shards split, run whole.
whole="$(sed -n 's/^ *\(build\/quibrex-batch .*\) --shard .*/\1/p' examples.sh)"
[ -n "$whole" ] || { echo "no sharded sweep in the examples" >&2; exit 1; }
eval "$whole" > whole.csv
if ! cmp -s whole.csv k12.csv; then
  echo "the shards put together differ from the whole sweep:" >&2
  diff whole.csv k12.csv | head >&2
  exit 1
fi
# GNU parallel's sweeps, each statement joined onto one line: the command before --shard, the
# eight shards and the file the merge writes.
sed -e ':a' -e '/\\$/N; s/\\\n//; ta' -e '/|$/N; s/|\n/|/; ta' examples.sh |
  grep '^parallel ' > parallel.sh || true
[ "$(grep -c ' --shard {}/8 *::: 1 2 3 4 5 6 7 8 *|' parallel.sh)" -ge 2 ] &&
  grep -q -- '--sweep .* --sweep .* --shard' parallel.sh ||
  { echo "no GNU parallel sweeps of one field and of a grid over 8 shards in the examples" >&2; exit 1; }
while IFS= read -r line; do
  command="$(sed -n 's/^parallel \(build\/quibrex-batch .*\) --shard .*/\1/p' <<< "$line")"
  merged="$(sed -n 's/.*> *\([^ ]*\) *$/\1/p' <<< "$line")"
  eval "$command" > whole.csv
  [ "$(wc -l < whole.csv)" -gt 9 ] || { echo "$command: too few rows for eight shards" >&2; exit 1; }
  if ! cmp -s whole.csv "$merged"; then
    echo "GNU parallel's shards put together in $merged differ from the whole sweep:" >&2
    diff whole.csv "$merged" | head >&2
    exit 1
  fi
done < parallel.sh

# The Slurm job array's tasks put together.
slurm="$(sed -n 's/^sbatch --array=[0-9-]* scripts\/sweep_array\.sh \(.*\)/\1/p' examples.sh)"
[ -n "$slurm" ] || { echo "no Slurm job array in the examples" >&2; exit 1; }
eval "build/quibrex-batch $slurm" > whole.csv
[ -s sweep-2.csv ] && ! grep -q '^k12' sweep-2.csv ||
  { echo "the job array's second task wrote no rows, or a header" >&2; exit 1; }
if ! cmp -s whole.csv sweep.csv; then
  echo "the job array's tasks put together differ from the whole sweep:" >&2
  diff whole.csv sweep.csv | head >&2
  exit 1
fi
# The "From geometry" section's example: it runs, and its log begins with the Geometry block
# the section shows.
awk '/^## From geometry/ { on = 1; next } /^## / { on = 0 } on' "$readme" > geometry.md
awk '/^```sh/ { code = 1; next } /^```/ { code = 0 } code' geometry.md > geometry.sh
awk '/^```text/ { code = 1; next } /^```/ { code = 0 } code' geometry.md > geometry-shown.txt
[ -s geometry.sh ] && [ -s geometry-shown.txt ] ||
  { echo "no example, or no output shown, in the README's From geometry section" >&2; exit 1; }
bash -euo pipefail geometry.sh > geometry-output.txt
# The block: from its title to the report's first line.
sed -n '/^Geometry:/,/^At t=/p' geometry-output.txt | sed '$d' > geometry-block.txt
if ! cmp -s geometry-shown.txt geometry-block.txt; then
  echo "the From geometry example's Geometry block differs from the one the README shows:" >&2
  diff geometry-shown.txt geometry-block.txt | head >&2
  exit 1
fi
grep -q '^At t=' geometry-output.txt || { echo "the From geometry example printed no report" >&2; exit 1; }
echo "README batch examples: $(grep -c . examples.sh) lines ran; the shards make the whole sweep," \
  "by the shell, by GNU parallel (one field and a grid) and by the job array; the geometry" \
  "example shows its Geometry block"
