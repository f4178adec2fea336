#!/usr/bin/env bash
# How much a benchmark depends on where the linker places the code: relinks one benchmark
# program with 0, 16, ..., 224 bytes of padding in front of the libraries' code and prints the
# median and spread of nine repetitions for each placement (pinned to one core when CORE is set).
#   bash bench/placement.sh [build dir] [program] [benchmark filter]
#   (defaults: build bench_results_bench BM_PlotRepaint/200)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
program="${2:-bench_results_bench}"
filter="${3:-BM_PlotRepaint/200}"
pin=()
[ -z "${CORE:-}" ] || pin=(taskset -c "$CORE")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
link="$(cat "$build/bench/CMakeFiles/$program.dir/link.txt")"
object="CMakeFiles/$program.dir/${program#bench_}.cpp.o"

for pad in 0 16 32 48 64 80 96 112 128 144 160 176 192 208 224; do
  # The padding object is linked right after the benchmark's own object, so every library
  # routine moves by the padding (the first one is placed from an empty .text).
  { [ "$pad" -eq 0 ] || printf '.text\n.skip %d, 0x90\n' "$pad"
    printf '.section .note.GNU-stack,"",@progbits\n'; } | as -o "$work/pad.o" -
  (cd "$build/bench" && ${link/"$object"/"$object $work/pad.o"} -o "$work/$program") >/dev/null
  "${pin[@]}" "$work/$program" --benchmark_filter="$filter" --benchmark_repetitions=9 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk -v pad="$pad" '/_median /{m = $2} /_min /{lo = $2} /_max /{hi = $2; u = $3}
      END {printf "padding %3d bytes: median %s %s (%s-%s)\n", pad, m, u, lo, hi}'
done
