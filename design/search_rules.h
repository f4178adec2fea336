// The rules of the random search: the trial values, the acceptance criteria and the tolerance
// schedule, as pure functions of the values they decide on.
#pragma once

#include <cstdint>

namespace quibrex {

// What a criterion compares of a design: VC1, VC2, IL1, IL2 at TPeak (V, and A times RFactor)
// and the design's C2 (F).
struct PeakCandidate {
  long double vc1;
  long double vc2;
  long double il1;
  long double il2;
  long double c2;
};

// Trial value of an element: ((2r - 1) * tolerance + 1) * best, formed in that order.
long double PerturbedValue(long double best, long double r, long double tolerance);

// The coupling of a trial: above 1 it becomes 0.999; 1 itself and everything below pass.
long double ClampCoupling(long double k12);

// Whether the trial beats the best design under criterion `criterion` (the criterion group's
// index, 0..4; any other index accepts nothing). vc1_max is MaxValue of VC1 from the last plot.
// All comparisons strict, evaluated left to right with short-circuit.
bool TrialAccepted(int32_t criterion, const PeakCandidate& trial, const PeakCandidate& best,
                   long double vc1_max);

// The schedule after a trial: when failures >= attempts (compared in extended precision, so a
// fractional attempts acts as the next integer up; a 64-bit count converts exactly) divides
// tolerance by 10, zeroes failures and returns true; otherwise changes nothing and returns false.
bool ShrinkTolerance(int64_t& failures, long double& tolerance, long double attempts);

}  // namespace quibrex
