// One pole term of a response at an instant, as every evaluation of the closed form forms it:
// the plain response's outputs and the piecewise segments' states alike, so that each gives the
// same bits from the same coefficients.
#pragma once

#include <cstdint>

#include "analysis/circuit.h"
#include "analysis/elementary.h"

namespace quibrex {

// e^-88 is about 6e-39 of a term's coefficient, far below what a plot or report resolves: at or
// below this exponent the term is taken as 0 and its exponential is not computed.
inline constexpr long double kExponentCutOff = -88.0L;

// e^x, or 0 at or below the cut-off.
inline long double GrowthAt(long double x) {
  return x > kExponentCutOff ? ExpX(x) : 0.0L;
}

// Pole j's term at Tau: scale = Tau^(Order - 1)/(Order - 1)! e^(PoleRe[j] Tau), doubled for a
// complex pole (its conjugate's share), and the cosine and sine of PoleIm[j] Tau (1 and 0 for a
// real pole).
struct PoleTerm {
  long double scale, cosine, sine;
};

// From the term's growth e, already formed (FactorsAt's), and the turn's cosine and sine.
inline PoleTerm PoleTermFrom(TermKind kind, int32_t order, long double tau, long double e,
                             long double cosine, long double sine) {
  long double f = 1;  // tau^(Order - 1)/(Order - 1)!
  for (int32_t k = 1; k <= order - 1; ++k) f = f * tau / k;
  if (kind == TermKind::RealPole) return {f * e, 1, 0};
  return {(2 * f) * e, cosine, sine};
}

inline PoleTerm PoleTermAt(int32_t j, TermKind kind, int32_t order, long double tau) {
  long double sine = 0, cosine = 1;
  if (kind == TermKind::ComplexPole) SinCosX(PoleIm[j] * tau, &sine, &cosine);
  return PoleTermFrom(kind, order, tau, GrowthAt(PoleRe[j] * tau), cosine, sine);
}

// The term's value for the coefficient re + j im (im unused for a real pole).
inline long double TermValue(const PoleTerm& t, TermKind kind, long double re, long double im) {
  if (kind == TermKind::RealPole) return t.scale * re;
  return (t.cosine * re - t.sine * im) * t.scale;
}

// Whether a term kind carries a pole's term of its own (a conjugate's is its partner's).
inline bool HasPoleTerm(TermKind kind) {
  return kind == TermKind::RealPole || kind == TermKind::ComplexPole;
}

// Pole j's factor e^(p Tau) as a complex number (its imaginary part 0 where turn is false).
inline void PoleFactorAt(int32_t j, long double tau, bool turn, long double* z_re,
                         long double* z_im) {
  const long double e = GrowthAt(PoleRe[j] * tau);
  long double sine = 0, cosine = 1;
  if (turn) SinCosX(PoleIm[j] * tau, &sine, &cosine);
  *z_re = e * cosine;
  *z_im = e * sine;
}

// A pole's factor e^(p Tau) carried one step on, times e^(p h).
inline void StepFactor(long double& z_re, long double& z_im, long double step_re,
                       long double step_im) {
  const long double re = z_re * step_re - z_im * step_im;
  z_im = z_re * step_im + z_im * step_re;
  z_re = re;
}

}  // namespace quibrex
