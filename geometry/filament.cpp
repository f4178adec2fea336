#include "geometry/filament.h"

#include <cmath>
#include <numbers>

#include "analysis/elementary.h"
#include "geometry/elliptic.h"

namespace quibrex::geometry {

long double SelfDistance(long double rho, Current current) {
  return current == Current::kUniform ? rho * expl(-0.25L) : rho;
}

long double CoaxialMutual(long double a, long double b, long double d) {
  // With s^2 = (a + b)^2 + d^2: k^2 = 4ab / s^2, k'^2 = ((a - b)^2 + d^2) / s^2, and
  // (2/k - k) K - (2/k) E = 2k excess, so M = mu0 sqrt(ab) 2k excess = mu0 (4ab / s) excess.
  const long double s2 = (a + b) * (a + b) + d * d;
  const long double k2 = 4 * a * b / s2;
  const long double kc2 = ((a - b) * (a - b) + d * d) / s2;
  return kMu0 * 4 * a * b / sqrtl(s2) * CompleteEllipticIntegrals(k2, kc2).excess;
}

long double LoopSelf(long double R, long double rho, Current current) {
  const long double internal = current == Current::kUniform ? 0.25L : 0;
  return kMu0 * R * (logl(8 * R / rho) - 2 + internal);
}

namespace {

// Six-point Gauss-Legendre on [-1, 1].
constexpr long double kNode[6] = {
    -0.932469514203152027812301554493994609L, -0.661209386466264513661399595019905347L,
    -0.238619186083196908630501721680711935L, 0.238619186083196908630501721680711935L,
    0.661209386466264513661399595019905347L,  0.932469514203152027812301554493994609L};
constexpr long double kWeight[6] = {
    0.171324492379170345040296142172732894L, 0.360761573048138607569833513837716112L,
    0.467913934572691047389870343989550995L, 0.467913934572691047389870343989550995L,
    0.360761573048138607569833513837716112L, 0.171324492379170345040296142172732894L};
constexpr int kArcHalvings = 6;
constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;

}  // namespace

long double ArcSelf(long double R, long double phi, long double rho, Current current) {
  const long double g = SelfDistance(rho, current);
  const auto straight = [&](long double u) { return sqrtl(R * R * u * u + g * g); };
  // R^2 times 2 * integral from 0 to phi of (phi - u) / straight(u), the peak at u = 0; and of
  // (phi - u) / straight(2 pi - u), where the arc comes back beside its start, w = 2 pi - u from
  // a = 2 pi - phi to 2 pi: (w - a) / straight(w).
  const long double peak = 2 * (R * phi * asinhl(R * phi / g) - (straight(phi) - g));
  const long double a = kTwoPi - phi;
  const long double back =
      2 * (straight(kTwoPi) - straight(a) - a * R * (asinhl(R * kTwoPi / g) - asinhl(R * a / g)));
  // The rest bends on the scale g / R next to both ends: panels halving towards them.
  long double edges[2 * kArcHalvings + 1];
  edges[0] = 0;
  for (int k = 0; k < kArcHalvings; ++k) edges[k + 1] = ldexpl(phi, k - kArcHalvings);
  for (int k = 1; k <= kArcHalvings; ++k) edges[kArcHalvings + k] = phi - edges[kArcHalvings - k];
  long double rest = 0;
  for (int panel = 0; panel < 2 * kArcHalvings; ++panel) {
    const long double h = edges[panel + 1] - edges[panel];
    for (int i = 0; i < 6; ++i) {
      const long double u = edges[panel] + h * (kNode[i] + 1) / 2;
      long double sine, cosine;  // of u / 2; libm's long double forms reduce slowly
      SinCosX(u / 2, &sine, &cosine);
      const long double half_chord = R * sine;
      const long double distance = sqrtl(4 * half_chord * half_chord + g * g);
      const long double cos_u = (cosine - sine) * (cosine + sine);
      rest += h / 2 * kWeight[i] * (phi - u) *
              (cos_u / distance - 1 / straight(u) - 1 / straight(kTwoPi - u));
    }
  }
  return kMu0 / (2 * kTwoPi) * (peak + back + 2 * R * R * rest);
}

long double StraightWireSelf(long double l, long double rho, Current current) {
  const long double g = SelfDistance(rho, current);
  return kMu0 /
         (2 * std::numbers::pi_v<long double>)*(l * asinhl(l / g) - sqrtl(l * l + g * g) + g);
}

}  // namespace quibrex::geometry
