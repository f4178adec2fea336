#!/usr/bin/env bash
# Whole-process timing of the batch program, start to exit, median and spread of several runs:
# a sweep of 10 000 rows of the default circuit with R1 = 10 and R2 = 300 (200 points each),
# --report of the default circuit, and --plot of it as PNG and SVG. Targets: 2 s, 20 ms, 150 ms.
#   bash bench/batch_timing.sh [path/to/quibrex-batch] [runs]   (default build/quibrex-batch, 11)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
program="$(realpath "${1:-build/quibrex-batch}")"
runs="${2:-11}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

measure() {
  local label="$1" i
  shift
  for ((i = 0; i < runs; i++)); do run_ms "$@"; done | summary | sed "s/^/$label: /"
}

echo "$program, $(nproc) cores, one process at a time"
sweep_runs=$(( runs < 5 ? runs : 5 ))
for ((i = 0; i < sweep_runs; i++)); do
  run_ms "$program" R1=10 R2=300 --sweep k12=0.05:0.95:10000
done | summary | sed 's/^/sweep, 10000 rows: /'
measure "--report" "$program" --report
measure "--plot PNG" "$program" --plot plot.png
measure "--plot SVG" "$program" --plot plot.svg
echo "peak RSS: --report $(peak_rss_kb "$program" --report) kB, --plot PNG $(peak_rss_kb "$program" --plot plot.png) kB"
echo "default circuit: PNG $(stat -c %s plot.png) bytes, SVG $(stat -c %s plot.svg) bytes"
