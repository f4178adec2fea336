// The topload's capacitance: a sphere or a torus, isolated and above the ground plane.
#pragma once

namespace quibrex::geometry {

// The capacitance (F) of an isolated sphere of radius a (m): 4 pi eps0 a.
long double IsolatedSphereCapacitance(long double a);

// The capacitance (F) to ground of a sphere of radius a whose centre is h above an infinite
// ground plane (h > a), by the exact image series
//   C = 4 pi eps0 a sinh(alpha) sum_{n>=1} 1 / sinh(n alpha),  cosh(alpha) = h / a,
// summed until its tail is below 1e-21 of the sum (about 49 / alpha terms, so 500 at a gap of 1 %
// of the radius, 5000 at 1e-4). Tends to the isolated sphere as h grows. Throws
// ComputationFailed (computation.h) when 2^20 terms do not reach that, below a gap of some 1e-9
// of the radius.
long double SphereAboveGroundCapacitance(long double a, long double h);

// The toroidal functions, Legendre functions of half-integer degree, P_{n-1/2}(z) into p[n] and
// Q_{n-1/2}(z) into q[n] for n = 0 ... count-1, at z > 1, count >= 2. From the complete elliptic
// integrals
//   P_{-1/2}(z) = (2/pi) sqrt(2/(z+1)) K(sqrt((z-1)/(z+1))),
//   P_{1/2}(cosh eta) = (2/pi) e^{eta/2} E(sqrt(1 - e^{-2 eta})),
//   Q_{-1/2}(z) = sqrt(2/(z+1)) K(sqrt(2/(z+1))),
// and the recurrence (n+1/2) F_{n+1/2} = 2n z F_{n-1/2} - (n-1/2) F_{n-3/2}: P, the dominant
// solution, upward, which is stable; Q, the minimal one, by the ratios Q_{n-1/2} / Q_{n-3/2}
// from the recurrence run downward from well beyond count (Miller's method, the continued
// fraction), started where their error has fallen below 1e-21, then multiplied up from Q_{-1/2}.
void ToroidalFunctions(long double z, int count, long double* p, long double* q);

// The capacitance (F) of an isolated torus of outer diameter D and tube diameter d (m), major
// radius R = (D - d)/2, minor r = d/2, by the exact toroidal-harmonic series (Smythe, Static and
// Dynamic Electricity, the conducting anchor ring)
//   C = 8 eps0 sqrt(R^2 - r^2) sum_{n>=0} e_n Q_{n-1/2}(cosh eta0) / P_{n-1/2}(cosh eta0),
// cosh eta0 = R/r, e_0 = 1, e_n = 2, summed until a term is below 1e-21 of the sum (about
// 24 / eta0 terms). R >= 1.0001 r, a hole in the middle, needs at most 1735 terms; closer to 1
// than some 1.00007 needs more than 2048 and throws ComputationFailed.
long double IsolatedTorusCapacitance(long double outer_diameter, long double tube_diameter);

// The capacitance (F) to ground of a horizontal torus whose centre is h above the ground plane,
// by two potential coefficients: the torus's own, 1 / C_isolated, less the mutual one with its
// image 2h below, taken as that of two coaxial rings of radius R carrying the charges
//   p12 = (1 / (4 pi eps0)) (2/pi) K(k) / sqrt(4 R^2 + 4 h^2),  k^2 = R^2 / (R^2 + h^2).
// It leaves out the redistribution of the charge by the image, which raises C. Measured on the
// sphere, where the exact series exists (the same method with point charges at the centres):
// -0.58 % with the gap below equal to the radius (h = 2a), -6.6e-6 at h = 10a. Expect the torus
// within the sphere's figure at the same ratio of centre height to outer radius D/2.
long double TorusAboveGroundCapacitance(long double outer_diameter, long double tube_diameter,
                                        long double h);

// The capacitance (F) of a body of isolated capacitance c_isolated and its image of opposite
// charge, whose mutual potential coefficient is p12 (1/F): 1 / (1 / c_isolated - p12).
long double ImagePairCapacitance(long double c_isolated, long double p12);

// The topload's shapes.
enum class ToploadKind { kNone, kToroid, kSphere };

// A topload: its shape, outer diameter, a toroid's tube diameter, and its centre's height above
// the ground plane (m).
struct Topload {
  ToploadKind kind;
  long double diameter;
  long double tube;
  long double centre_height;
};

// The topload's capacitance to ground (F) by the closed forms above: 0 for none, the sphere's
// image series, the toroid's isolated series with its image's coefficient.
long double ClosedFormTopload(const Topload& topload);

}  // namespace quibrex::geometry
