#!/usr/bin/env bash
# ngspice beside quibrex-batch on the default circuit. First the largest transient step at
# which ngspice's VC1 and VC2 over 0..8 us come within 1e-8 of the exact values (the batch
# program's CSV table, 17 digits), as the largest error over the run relative to the
# waveform's largest magnitude; then both programs timed in one run, alternately, start to
# exit: ngspice -b on bench/coupled_rlc.cir at that step (the response and its VC2 peak), and
# quibrex-batch --report.
#   bash bench/ngspice_compare.sh [path/to/quibrex-batch] [runs]   (default build/quibrex-batch, 11)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
program="$(realpath "${1:-build/quibrex-batch}")"
runs="${2:-11}"
netlist="$(realpath bench/coupled_rlc.cir)"
command -v ngspice > /dev/null || { echo "ngspice is not installed (apt-get install ngspice)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The exact response at t = 0, 10 ns, ..., 8 us, the instants of ngspice's interpolated output.
"$program" Points=801 --table - --format csv > exact.csv

# Largest |ngspice - exact| over the run, over the waveform's largest magnitude, for VC1 and
# VC2; the instants must agree.
relative_errors() {
  awk 'BEGIN { FS = "[ ,]+" }
    FNR == NR { if (FNR > 1) { k = FNR - 2; t[k] = $1; v1[k] = $2; v2[k] = $3
                               if (abs($2) > m1) m1 = abs($2); if (abs($3) > m2) m2 = abs($3) }
                next }
    { k = FNR; if (abs(t[k] - $2) > 1e-15) { print "instants differ at row " k > "/dev/stderr"; exit 1 }
      if (abs($3 - v1[k]) > e1) e1 = abs($3 - v1[k]); if (abs($5 - v2[k]) > e2) e2 = abs($5 - v2[k]) }
    END { printf "%.3e %.3e\n", e1 / m1, e2 / m2 }
    function abs(x) { return x < 0 ? -x : x }' exact.csv vc.txt
}

chosen=""
for step in 1e-9 5e-10 2e-10 1e-10 8e-11 5e-11 2e-11; do
  sed "s/ 0 8e-11 uic/ 0 $step uic/" "$netlist" > run.cir
  rm -f vc.txt
  ms="$(run_ms ngspice -b run.cir)"
  read -r vc1 vc2 < <(relative_errors)
  echo "ngspice step $step s: $ms ms, relative error VC1 $vc1, VC2 $vc2"
  if awk -v a="$vc1" -v b="$vc2" 'BEGIN { exit !(a <= 1e-8 && b <= 1e-8) }'; then
    chosen="$step"
    break
  fi
done
[ -n "$chosen" ] || { echo "no step reached 1e-8" >&2; exit 1; }
sed "s/ 0 8e-11 uic/ 0 $chosen uic/" "$netlist" > run.cir
ngspice -b run.cir 2>&1 | sed -n 's/^\(vc2_peak *=.*\)/ngspice: \1/p'
"$program" --report | sed -n '1,2s/^/quibrex-batch: /p'

rm -f ngspice.ms quibrex.ms
for ((i = 0; i < runs; i++)); do
  run_ms ngspice -b run.cir >> ngspice.ms
  run_ms "$program" --report >> quibrex.ms
done
echo "ngspice -b at step $chosen s:  $(summary < ngspice.ms)"
echo "quibrex-batch --report:      $(summary < quibrex.ms)"
