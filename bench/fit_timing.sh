#!/usr/bin/env bash
# Whole-process timing of the batch fit: R1, R2 and k12 of the lossy default coil (R1 = 10,
# R2 = 300) fitted from 30 % off to a 2 500-point IL1 capture over 40 us, without and with 1 %
# noise (the capture from the program's own CSV table), median and spread of several runs,
# then what /usr/bin/time -v says of one run of each. Target: 200 ms.
#   bash bench/fit_timing.sh [path/to/quibrex-batch] [runs]   (default build/quibrex-batch, 11)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
program="$(realpath "${1:-build/quibrex-batch}")"
runs="${2:-11}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

"$program" R1=10 R2=300 Points=2500 Tmax=40e-6 --table - --format csv | cut -d, -f1,4 > clean.csv
# Gaussian noise of 1 % of the peak by the Box-Muller transform, the same draw every time.
awk -F, 'NR == FNR { if (FNR > 1) { v = $2 < 0 ? -$2 : $2; if (v > peak) peak = v } next }
         FNR == 1 { srand(7); print; next }
         { z = sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand())
           printf "%s,%.17g\n", $1, $2 + 0.01 * peak * z }' clean.csv clean.csv > noisy.csv

fit() {
  "$program" R1=13 R2=210 k12=0.42 --measured "$1" --channel IL1 --scale 1e-3 --fit R1,R2,K
}

echo "$program, $(nproc) cores, one process at a time"
for capture in clean noisy; do
  fit "$capture.csv" | sed -n "s/^Fit of IL1 to $capture.csv: /$capture capture: /p"
  for ((i = 0; i < runs; i++)); do run_ms fit "$capture.csv"; done | summary |
    sed "s/^/$capture capture, whole process: /"
  /usr/bin/time -v "$program" R1=13 R2=210 k12=0.42 --measured "$capture.csv" --channel IL1 \
    --scale 1e-3 --fit R1,R2,K 2>&1 >/dev/null |
    sed -n -e 's/^\t*\(Elapsed (wall clock) time.*\)/  \1/p' \
      -e 's/^\t*\(User time.*\)/  \1/p' -e 's/^\t*\(Maximum resident set size.*\)/  \1/p'
done
