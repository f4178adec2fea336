#include "geometry/topload_capacitance.h"

#include <cmath>
#include <cstdio>

#include "geometry/computation.h"
#include "geometry/elliptic.h"
#include "geometry/physical_constants.h"

namespace quibrex::geometry {

namespace {

constexpr long double kTail = 1e-21L;  // a tail this far below the sum changes nothing
constexpr int kMaxTorusTerms = 2048;
// The most terms of the sphere's image series: some 47 / alpha are needed, so this reaches a
// gap below the sphere of 1e-9 of its radius; the description's ranges keep it above 4e-9
// (a gap of at least the winding's least height, 1 um, under a sphere of at most 250 m radius).
constexpr long kMaxSphereTerms = 1L << 20;

// K and E of the modulus whose complement is k' = sqrt(1 - k^2), given k' itself: near k = 1,
// as at the toroidal functions' moduli, k' keeps the digits that k^2 would lose.
CompleteElliptic ByComplement(long double k_complement) {
  return CompleteEllipticIntegrals((1 - k_complement) * (1 + k_complement),
                                   k_complement * k_complement);
}

}  // namespace

long double IsolatedSphereCapacitance(long double a) {
  return 4 * kPi * kEps0 * a;
}

long double SphereAboveGroundCapacitance(long double a, long double h) {
  // alpha = acosh(1 + u) = log1p(u + sqrt(u (u + 2))), u = (h - a)/a, exact near touching.
  const long double u = (h - a) / a;
  const long double root = sqrtl(u * (u + 2));  // sinh(alpha)
  const long double alpha = log1pl(u + root);
  // Terms fall by e^{-alpha} each, so the tail after term t is below t / (1 - e^{-alpha}).
  const long double tail_scale = -expm1l(-alpha);
  long double sum = 0;
  for (long n = 1; n <= kMaxSphereTerms; ++n) {
    const long double term = 1 / sinhl(n * alpha);
    sum += term;
    if (term < kTail * tail_scale * sum) return 4 * kPi * kEps0 * a * root * sum;
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "the sphere's image series did not converge in %ld terms: its gap to the ground "
                "plane is %.3Lg of its radius",
                kMaxSphereTerms, u);
  throw ComputationFailed(text);
}

void ToroidalFunctions(long double z, int count, long double* p, long double* q) {
  const long double eta = acoshl(z);
  // The moduli by their complements: sqrt((z-1)/(z+1)) and sqrt(2/(z+1)) complement each
  // other; sqrt(1 - e^{-2 eta}) has e^{-eta}.
  const long double k_q = sqrtl(2 / (z + 1));
  const long double k_p = sqrtl((z - 1) / (z + 1));
  p[0] = 2 / kPi * k_q * ByComplement(k_q).K;
  p[1] = 2 / kPi * expl(eta / 2) * ByComplement(expl(-eta)).E;
  for (int n = 1; n + 1 < count; ++n)
    p[n + 1] = (2 * n * z * p[n] - (n - 0.5L) * p[n - 1]) / (n + 0.5L);
  // The ratios rho_n = Q_{n-1/2} / Q_{n-3/2} = (n - 1/2) / (2 n z - (n + 1/2) rho_{n+1}), from
  // rho = 0 far above: an error there shrinks by about e^{-2 eta} a step.
  const int start = count + static_cast<int>(ceill(25 / eta)) + 10;
  long double rho = 0;
  for (int n = start; n >= 1; --n) {
    rho = (n - 0.5L) / (2 * n * z - (n + 0.5L) * rho);
    if (n < count) q[n] = rho;
  }
  q[0] = k_q * ByComplement(k_p).K;
  for (int n = 1; n < count; ++n) q[n] *= q[n - 1];
}

long double IsolatedTorusCapacitance(long double outer_diameter, long double tube_diameter) {
  const long double r = tube_diameter / 2;
  const long double big_r = (outer_diameter - tube_diameter) / 2;
  const long double z = big_r / r;
  // Term n falls about as e^{-2 n eta0}: enough terms for 1e-21 and two more.
  const long double eta = acoshl(z);
  const long double needed = ceill(24.5L / eta) + 2;
  if (!(needed <= kMaxTorusTerms)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the torus's toroidal-harmonic series needs %.3Lg terms, more than its %d: its "
                  "R/r = %.6Lg is too close to 1",
                  needed, kMaxTorusTerms, z);
    throw ComputationFailed(text);
  }
  const int count = static_cast<int>(needed);
  long double p[kMaxTorusTerms];
  long double q[kMaxTorusTerms];
  ToroidalFunctions(z, count, p, q);
  long double sum = 0;
  for (int n = count - 1; n >= 1; --n) sum += q[n] / p[n];  // smallest first
  sum = 2 * sum + q[0] / p[0];
  return 8 * kEps0 * sqrtl((big_r - r) * (big_r + r)) * sum;
}

long double TorusAboveGroundCapacitance(long double outer_diameter, long double tube_diameter,
                                        long double h) {
  const long double big_r = (outer_diameter - tube_diameter) / 2;
  const long double s2 = big_r * big_r + h * h;
  const long double p12 = 1 / (4 * kPi * kEps0) * (2 / kPi) *
                          CompleteEllipticIntegrals(big_r * big_r / s2, h * h / s2).K /
                          (2 * sqrtl(big_r * big_r + h * h));
  return ImagePairCapacitance(IsolatedTorusCapacitance(outer_diameter, tube_diameter), p12);
}

long double ImagePairCapacitance(long double c_isolated, long double p12) {
  return 1 / (1 / c_isolated - p12);
}

long double ClosedFormTopload(const Topload& topload) {
  switch (topload.kind) {
    case ToploadKind::kNone:
      return 0;
    case ToploadKind::kSphere:
      return SphereAboveGroundCapacitance(topload.diameter / 2, topload.centre_height);
    case ToploadKind::kToroid:
      return TorusAboveGroundCapacitance(topload.diameter, topload.tube, topload.centre_height);
  }
  return 0;
}

}  // namespace quibrex::geometry
