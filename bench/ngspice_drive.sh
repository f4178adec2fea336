#!/usr/bin/env bash
# The driven coil beside ngspice: a half bridge on a 325 V bus into a coil near 120 kHz (270 nF
# and 6.5 uH on 50 mH and 35 pF, k12 0.15), driven for 100 us, some 25 half-cycles. ngspice -b
# runs bench/driven_bridge.cir, whose bridge is a behavioural source switched by the sign of the
# primary current, at a 1 ns step; quibrex-batch computes the same burst exactly. First the
# switching instants: each zero of IL1 that ngspice's points bracket (interpolated between
# them) against the batch program's switch_times in --json; then both programs timed in turn,
# start to exit (ngspice -b, and quibrex-batch --report), with the ratio of each pair.
#   bash bench/ngspice_drive.sh [path/to/quibrex-batch] [runs]   (default build/quibrex-batch, 11)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
program="$(realpath "${1:-build/quibrex-batch}")"
runs="${2:-11}"
netlist="$(realpath bench/driven_bridge.cir)"
command -v ngspice > /dev/null || { echo "ngspice is not installed (apt-get install ngspice)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

fields=(C1=270n L1=6.5u R1=0.05 C2=35p L2=50m R2=60 k12=0.15 "VC1(0)=0" Tmax=100u
  Drive=half BusVoltage=325 OnTime=100u)
cp "$netlist" run.cir

# The exact switchings, one per line.
"$program" "${fields[@]}" --json | python3 -c '
import json, sys
for t in json.load(sys.stdin)["drive"]["switch_times"]:
    print(repr(t))' > exact.txt
ngspice -b run.cir > /dev/null 2>&1
# ngspice's zeros of IL1, each between two of its points, in order; against the exact ones.
awk 'FNR == NR { exact[n++] = $1; next }
  { t = $1; i = $2
    if (seen && (i >= 0) != (prev >= 0)) { zero[m++] = pt - prev * (t - pt) / (i - prev) }
    pt = t; prev = i; seen = 1 }
  END { count = (m < n ? m : n); worst = 0; sum = 0
        for (k = 0; k < count; k++) { d = zero[k] - exact[k]; if (d < 0) d = -d; sum += d; if (d > worst) worst = d }
        printf "switchings: %d exact, %d from ngspice; ngspice off by %.3g ns at most, %.3g ns on average\n", n, m, worst * 1e9, sum / count * 1e9 }' \
  exact.txt il1.txt

: > ngspice.ms
: > quibrex.ms
for ((i = 0; i < runs; i++)); do
  run_ms ngspice -b run.cir >> ngspice.ms
  run_ms "$program" "${fields[@]}" --report >> quibrex.ms
done
echo "ngspice -b at a 1 ns step:   $(summary < ngspice.ms)"
echo "quibrex-batch --report:      $(summary < quibrex.ms)"
echo "ngspice over quibrex-batch:  $(ratios ngspice.ms quibrex.ms | summary "")"
