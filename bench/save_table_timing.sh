#!/usr/bin/env bash
# Save table with the defaults as a whole process (bench/save_table_process.cpp), start to
# exit, in a temporary folder: median and spread of the runs, pinned to one core when CORE is
# set, and the peak resident memory of one run. Target: 3 ms.
#   bash bench/save_table_timing.sh [path/to/bench_save_table_process] [runs]
#   (defaults build/bench/bench_save_table_process, 21)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
program="$(realpath "${1:-build/bench/bench_save_table_process}")"
runs="${2:-21}"
pin=()
[ -z "${CORE:-}" ] || pin=(taskset -c "$CORE")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Milliseconds of one run from the shell's own clock: run_ms forks date(1) twice, which on
# this kind of machine costs about as much as the run itself.
run_clock_ms() {
  local start="$EPOCHREALTIME"
  "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  local end="$EPOCHREALTIME"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
}

for ((i = 0; i < runs; i++)); do run_clock_ms "${pin[@]}" "$program"; done | summary |
  sed 's/^/Save table, whole process: /'
echo "an empty process for comparison: $(for ((i = 0; i < runs; i++)); do
  run_clock_ms "${pin[@]}" /bin/true; done | summary)"
[ "$(wc -l < riruded.ero)" -eq 201 ] || { echo "riruded.ero does not hold 201 lines" >&2; exit 1; }
echo "peak RSS: $(peak_rss_kb "$program") kB"
