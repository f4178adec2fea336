// The Plot command and its report of the circuit at the VC2 peak.
#pragma once

#include <string>

namespace quibrex {

// The energies at TPeak in joules, from the responses there (currents divided back by
// RFactor): the initial energy in C1, then L1, L2, the mutual inductance, C1, C2 and their sum.
struct PeakEnergies {
  long double e0, l1, l2, m12, c1, c2, remaining;
};
PeakEnergies EnergiesAtPeak();

// An energy in percent of the initial energy, as the report shows it: energy * 100 / e0.
long double EnergyPercent(long double energy, long double e0);

// Where the last peak search found the largest |VC2|: inside the window, or at its first or
// last sample instant (TMin's or TMax's), where the largest sample lies and no value between it
// and its neighbour is larger. There a larger |VC2| may lie beyond the window, so that the
// report's "peak" is only the window's edge. A VC2 zero at every sample lies inside.
enum class PeakPlace { kInside, kWindowStart, kWindowEnd };
PeakPlace PeakPlaceInWindow();

// The report's warning for a peak at an edge of the window, or empty inside:
// "Warning: the largest |VC2| lies at the end of the window: a larger one may come later;
// widen Tmax." and its counterpart at the start, which asks to lower Tmin.
std::string PeakPlaceWarning(PeakPlace place);

// Logs thirteen lines: the responses at TPeak, the largest samples, the tuning ratio, the
// energy distribution in percent of the initial energy and the resonance ratio, PoleIm[1] over
// PoleIm[3], or in words that there is none when a pole counts as real; then the warning of a
// peak at an edge of the window (PeakPlaceWarning), and, when the spark gap's settings are not
// at their defaults, its block (ReportGap).
void ReportPeak();

// Whether the pole re + j*im counts as real for the report: |im| at most 1e-6 of |re| + |im|.
bool PoleCountsAsReal(long double re, long double im);

// True when no pole of the last build counts as real: both modes oscillate and the resonance
// ratio exists.
bool BothModesOscillate();

// "Plot": lists the expansion, redraws from scratch and reports the peak.
void BplotClick();

}  // namespace quibrex
