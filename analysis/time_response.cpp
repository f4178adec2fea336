#include "analysis/time_response.h"

#include <cmath>

#include "analysis/circuit.h"
#include "analysis/elementary.h"

namespace quibrex {

namespace {

// e^-88 is about 6e-39 of a term's coefficient, far below what a plot or report resolves: at or
// below this exponent the term is taken as 0 and its exponential is not computed.
constexpr long double kExponentCutOff = -88.0L;

}  // namespace

long double EvalOutput(int32_t i, long double t) {
  const OutputChannel& out = Outputs[i];
  const long double tau = t * TimeScale;
  long double sum = 0;
  for (int32_t j = 1; j <= DenDegree; ++j) {
    const long double x = PoleRe[j] * tau;
    long double f = 1;
    for (int32_t k = 1; k <= out.Order[j] - 1; ++k) f = f * tau / k;
    // The exponential is taken only for the terms that use it: a conjugate partner's
    // contribution is already in its ComplexPole term.
    switch (out.TermKind[j]) {
      case TermKind::RealPole: {
        const long double e = x > kExponentCutOff ? ExpX(x) : 0.0L;
        sum = sum + (f * e) * out.ResRe[j];
        break;
      }
      case TermKind::ComplexPole: {
        const long double e = x > kExponentCutOff ? ExpX(x) : 0.0L;
        long double sine, cosine;
        SinCosX(PoleIm[j] * tau, &sine, &cosine);
        sum = sum + (cosine * out.ResRe[j] - sine * out.ResIm[j]) * ((2 * f) * e);
        break;
      }
      default:
        break;
    }
  }
  return sum;
}

}  // namespace quibrex
