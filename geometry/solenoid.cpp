#include "geometry/solenoid.h"

#include <cmath>
#include <numbers>

#include "geometry/elliptic.h"
#include "geometry/filament.h"
#include "geometry/physical_constants.h"

namespace quibrex::geometry {

namespace {

// ln(m p / g_m) for two strips of width p with centres m p apart, m >= 1:
// 3/2 - 2 ln 2 at m = 1, and sum_{j>=1} 1 / (j (2j + 1) (2j + 2) m^(2j)) beyond, the series of
// ln m + 3/2 - [(m+1)^2 ln(m+1) + (m-1)^2 ln(m-1) - 2 m^2 ln m] / 2, whose terms cancel.
long double StripLogRatio(long double m) {
  if (m == 1) return 1.5L - 2 * std::numbers::ln2_v<long double>;
  const long double inv2 = 1 / (m * m);
  long double power = 1;
  long double sum = 0;
  for (int j = 1; j < 80; ++j) {
    power *= inv2;
    const long double term = power / (j * (2.0L * j + 1) * (2.0L * j + 2));
    sum += term;
    if (term <= sum * 1e-21L) break;
  }
  return sum;
}

long double F1(long double y) {
  return (1 + 0.383901L * y + 0.017108L * y * y) / (1 + 0.258952L * y);
}
long double F2(long double y) {
  return 0.093842L * y + 0.002029L * y * y - 0.000801L * y * y * y;
}

// From this D/l on Nagaoka's coefficient is summed by its series in 1/x^2, which loses no digits
// and gains a factor 1/x^2 a term: within 2e-19 of mpmath from 30 to 1e3000, where Lorenz's
// formula was 3e-9 off at 1e6, 6e-4 at 1e8 and worthless beyond. Below it Lorenz's formula
// holds to 5e-17.
constexpr long double kShortCoil = 30;

// Nagaoka's coefficient of a short coil, x >= kShortCoil, from the series of K and E in the
// complementary modulus k' (DLMF 19.12.1 and 19.12.2), L = ln(1/k') = ln(1 + x^2) / 2:
//   K = sum_m a_m k'^2m (L + d_m),  E = 1 + 1/2 sum_m e_m k'^(2m+2) (L + d_m - 1/((2m+1)(2m+2))),
// a_m = ((1/2)_m / m!)^2, e_m = (1/2)_m (3/2)_m / ((2)_m m!), d_m = psi(1+m) - psi(1/2+m),
// d_0 = 2 ln 2. In Lorenz's bracket k'^2 (K - E) / k^2 + (E - 1) + (1 - k) every part is then a
// multiple of k'^2 without a cancelling difference (1 - k = k'^2 / (1 + k)), where the direct
// form takes E - k between two numbers near 1 and loses digits as 1/x^2 falls towards the
// long double's epsilon. Summed until a term adds nothing.
long double ShortCoilCoefficient(long double x) {
  const long double kc = 1 / hypotl(1, x);
  const long double kc2 = kc * kc;
  const long double k = x * kc;
  const long double big_log = logl(hypotl(1, x));
  long double a = 1, e = 1, d = 2 * std::numbers::ln2_v<long double>, power = 1;
  long double K = 0, e_minus_1 = 0;  // E - 1 over k'^2
  for (int m = 0; m < 200; ++m) {
    const long double k_term = a * power * (big_log + d);
    const long double e_term =
        e * power * (big_log + d - 1 / ((2.0L * m + 1) * (2.0L * m + 2))) / 2;
    K += k_term;
    e_minus_1 += e_term;
    if (fabsl(k_term) <= K * 1e-21L && fabsl(e_term) <= fabsl(e_minus_1) * 1e-21L) break;
    a *= ((m + 0.5L) / (m + 1)) * ((m + 0.5L) / (m + 1));
    e *= (m + 0.5L) * (m + 1.5L) / ((m + 2.0L) * (m + 1));
    d -= 1 / ((m + 1.0L) * (2.0L * m + 1));
    power *= kc2;
  }
  const long double E = 1 + kc2 * e_minus_1;
  // The bracket over k'^2: (K - E) / k^2 + (E - 1) / k'^2 + 1 / (1 + k).
  const long double bracket = (K - E) / (k * k) + e_minus_1 + 1 / (1 + k);
  return 4 * kc / (3 * kPi) * bracket;
}

}  // namespace

long double NagaokaCoefficient(long double x) {
  if (x >= kShortCoil) return ShortCoilCoefficient(x);
  const long double s2 = 1 + x * x;
  const long double k2 = x * x / s2;
  const long double kc2 = 1 / s2;
  const long double k = sqrtl(k2);
  const long double kc = sqrtl(kc2);
  const CompleteElliptic e = CompleteEllipticIntegrals(k2, kc2);
  // (K - E) / k^2 = excess + K/2, from positive terms.
  return 4 / (3 * kPi * kc) * (kc2 * (e.excess + e.K / 2) + e.E - k);
}

long double LundinCoefficient(long double x) {
  if (x <= 1) return F1(x * x) - 4 * x / (3 * kPi);
  const long double y = 1 / (x * x);
  return 2 / (kPi * x) * ((logl(4 * x) - 0.5L) * F1(y) + F2(y));
}

long double CurrentSheetInductance(long double r, long double l, long double turns) {
  return kMu0 * kPi * r * r * turns * turns / l * NagaokaCoefficient(2 * r / l);
}

long double RosaSelfCorrection(long double pitch, long double wire_diameter, Current current) {
  return (current == Current::kSurface ? 1.5L : 1.25L) - logl(2 * pitch / wire_diameter);
}

long double RosaMutualCorrection(long double turns) {
  long double sum = 0;
  for (long double m = 1; m < turns; ++m) sum += (turns - m) * StripLogRatio(m);
  return 2 * sum / turns;
}

long double SecondaryInductance(const Solenoid& s) {
  const long double r = WindingRadius(s);
  const long double pitch = s.height / s.turns;
  const long double a = RosaSelfCorrection(pitch, s.wire_diameter, Current::kUniform);
  const long double b = RosaMutualCorrection(s.turns);
  return CurrentSheetInductance(r, s.height, s.turns) - kMu0 * r * s.turns * (a + b);
}

}  // namespace quibrex::geometry
