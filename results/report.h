// The Plot command and its report of the circuit at the VC2 peak.
#pragma once

namespace quibrex {

// The energies at TPeak in joules, from the responses there (currents divided back by
// RFactor): the initial energy in C1, then L1, L2, the mutual inductance, C1, C2 and their sum.
struct PeakEnergies {
  long double e0, l1, l2, m12, c1, c2, remaining;
};
PeakEnergies EnergiesAtPeak();

// An energy in percent of the initial energy, as the report shows it: energy * 100 / e0.
long double EnergyPercent(long double energy, long double e0);

// Logs thirteen lines: the responses at TPeak, the largest samples, the tuning ratio, the
// energy distribution in percent of the initial energy and the resonance ratio, PoleIm[1] over
// PoleIm[3], or in words that there is none when a pole counts as real; then, when the spark
// gap's settings are not at their defaults, its block (ReportGap).
void ReportPeak();

// Whether the pole re + j*im counts as real for the report: |im| at most 1e-6 of |re| + |im|.
bool PoleCountsAsReal(long double re, long double im);

// True when no pole of the last build counts as real: both modes oscillate and the resonance
// ratio exists.
bool BothModesOscillate();

// "Plot": lists the expansion, redraws from scratch and reports the peak.
void BplotClick();

}  // namespace quibrex
