// The time response of the expanded outputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quibrex {

// What the pole terms contribute at one instant, shared by the outputs evaluated there (with the
// spark gap's piecewise response, GapPiecewise, only the instant T: its outputs come from the
// segment that holds it):
// Tau = t*TimeScale and, for each pole j (1..DenDegree) that a term uses, Growth[j] =
// e^(PoleRe[j] Tau) (0 at or below the cut-off), and Sine[j], Cosine[j] of PoleIm[j] Tau for a
// complex pole. Entries of poles no term uses are not set.
struct TermFactors {
  long double T;  // the instant (s)
  long double Tau;
  long double Growth[7];
  long double Sine[7];
  long double Cosine[7];
};

// The factors at physical time t (s) of the poles used by the terms of outputs first..last.
// Valid after BuildCircuit.
TermFactors FactorsAt(long double t, int32_t first = 1, int32_t last = 4);

// Output i from the factors of its instant: EvalOutput(i, t) to the bit, when the factors
// cover output i.
long double OutputFrom(int32_t i, const TermFactors& factors);

// The four outputs at physical time t (s), values[1..4]: EvalOutput(i, t) for each, to the bit,
// from one set of the poles' factors, formed and used in one pass over the poles without going
// through memory. Valid after BuildCircuit.
void OutputsAt(long double t, long double (&values)[5]);

// Value of output i (1 VC1, 2 VC2, 3 IL1, 4 IL2) at physical time t (s): volts for the
// voltages, amperes times RFactor for the currents. Valid after BuildCircuit.
long double EvalOutput(int32_t i, long double t);

// Whether the count instants t are uniformly spaced: at least 3, h = (t[count - 1] - t[0]) /
// (count - 1) finite and above 0, and each within share h of t[0] + k h. Then *step = h and
// *deviation = the largest distance from those instants (s); else both are left as they are.
bool UniformSpacing(const long double* t, size_t count, long double share, long double* step,
                    long double* deviation);

// Output i along nearly uniformly spaced instants t_k ~ t_0 + k h, in blocks of at most
// kMaxSteppedBlock: each pole's factor e^(p Tau) formed exactly at the block's first instant
// (FactorsAt's) and carried to the next by one complex multiplication by e^(p h TimeScale),
// corrected from the ideal instant to the given one to first order, e^(p d) ~ 1 + p d, where
// |p d| reaches 1e-19 in the block. Each step adds a few rounding units to a factor; the next
// block starts afresh. Over spans of up to 2000 radians of the fastest turn (beyond, EvalOutput's
// own rounding of the angle passes 1e-16) the values stay within 1e-15 of the output's peak.
inline constexpr int32_t kMaxSteppedBlock = 64;
struct OutputSteps {
  int32_t output;
  int32_t poles;  // how many of the output's terms use a pole's factor
  int32_t pole[7];
  long double step_tau;                // h TimeScale
  long double step_re[7], step_im[7];  // e^(p h TimeScale) of each used pole
  long double coef_re[7], coef_im[7];  // the term's coefficient, doubled for a complex pair
};

// The steps of output i, h (s) apart. Valid after BuildCircuit.
OutputSteps StepsFor(int32_t i, long double h);

// Whether stepping gives output i within about 1e-18 of its terms' sizes at instants at most
// deviation (s) from the ideal ones: each used pole simple (no power of Tau in its term), none
// growing beyond a rounding residue of its size (no factor can overflow where EvalOutput does
// not), and |p| deviation TimeScale at most 1e-9, so that the correction's neglected terms stay
// below 5e-19. Never with the spark gap's piecewise response (GapPiecewise).
bool StepsApply(const OutputSteps& steps, long double deviation);

// Output i at the count (1..kMaxSteppedBlock) instants t into values; a term whose exponent is
// at or below EvalOutput's cut-off counts as 0 there as well.
void SteppedOutputs(const OutputSteps& steps, const long double* t, int32_t count,
                    long double* values);

}  // namespace quibrex
