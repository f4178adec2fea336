// The Plot command and its report of the circuit at the VC2 peak.
#pragma once

namespace quibrex {

// Logs thirteen lines: the responses at TPeak, the largest samples, the tuning ratio, the
// energy distribution in percent of the initial energy and the resonance ratio.
void ReportPeak();

// "Plot": lists the expansion, redraws from scratch and reports the peak.
void BplotClick();

}  // namespace quibrex
