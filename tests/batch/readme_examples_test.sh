#!/usr/bin/env bash
# The README's batch examples, run as written from a folder laid out as a clean clone with its
# build (build/ there is the build under test): each must succeed, the fit must find R1, and
# the sharded sweep put back together must be the whole sweep run in one process.
# Usage: readme_examples_test.sh README.md BUILD_DIR
set -euo pipefail
readme="$(realpath "$1")"
build="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$build" build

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
echo "README batch examples: $(grep -c . examples.sh) lines ran; the shards make the whole sweep"
