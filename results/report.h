// The Plot command and its report of the circuit at the VC2 peak.
#pragma once

namespace quibrex {

// Logs thirteen lines: the responses at TPeak, the largest samples, the tuning ratio, the
// energy distribution in percent of the initial energy and the resonance ratio, PoleIm[1] over
// PoleIm[3], or in words that there is none when a pole counts as real.
void ReportPeak();

// Whether the pole re + j*im counts as real for the report: |im| at most 1e-6 of |re| + |im|.
bool PoleCountsAsReal(long double re, long double im);

// "Plot": lists the expansion, redraws from scratch and reports the peak.
void BplotClick();

}  // namespace quibrex
