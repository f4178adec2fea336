// Filaments and thin round conductors: coaxial circles, a loop of round conductor and a straight
// lead, the building blocks of the windings' inductances. Lengths in m, inductances in H.
#pragma once

#include "geometry/physical_constants.h"

namespace quibrex::geometry {

// How the current fills a round conductor: uniformly (DC and low frequency, internal
// inductance mu0/8pi per metre) or on its surface (skin depth far below the radius, none).
enum class Current { kUniform, kSurface };

// The geometric mean distance of a round conductor of radius rho from itself: rho e^(-1/4) for
// a uniform current, rho for a surface current (a thin tube).
long double SelfDistance(long double rho, Current current);

// The mutual inductance of two coaxial circles of radii a and b (m) whose planes are d apart,
// by Maxwell's formula M = mu0 sqrt(ab) [(2/k - k) K - (2/k) E], k^2 = 4ab / ((a + b)^2 + d^2),
// summed on the arithmetic-geometric mean from positive terms: full precision from coplanar
// neighbours to small circles far apart. Zero when a or b is zero.
long double CoaxialMutual(long double a, long double b, long double d);

// The self-inductance of a circular loop of radius R (to the conductor's axis) of round
// conductor of radius rho << R: mu0 R (ln(8R/rho) - 7/4) for a uniform current,
// mu0 R (ln(8R/rho) - 2) for a surface current; terms of order (rho/R)^2 ln(R/rho) left out.
long double LoopSelf(long double R, long double rho, Current current);

// The self-inductance of an open circular arc of radius R and angle phi (0 < phi <= 2 pi) of
// round conductor of radius rho << R: the Neumann integral of the arc with its copy at the
// conductor's self-distance g (SelfDistance), both coaxial, mu0 R^2 / 4pi times the integral over
// u from -phi to phi of (phi - |u|) cos u / sqrt(4 R^2 sin^2(u/2) + g^2). The parts that peak
// where the two points meet, 1 / sqrt(R^2 u^2 + g^2) at u = 0 (the straight conductor's formula)
// and the same at u = 2 pi, where a nearly closed arc comes back beside its start, are
// integrated in closed form, the smooth rest by 6-point Gauss-Legendre on 12 panels that halve
// towards both ends, where it still bends on the scale g / R: within 1e-8 of the integral for
// R / g from 30 to 100. At phi = 2 pi it is Maxwell's M(R, R, g), the closed
// loop; as R grows at a fixed length R phi it tends to the straight conductor's
// StraightWireSelf.
long double ArcSelf(long double R, long double phi, long double rho, Current current);

// The self-inductance of a straight round conductor of length l and radius rho, as the
// Neumann integral of two parallel filaments of length l at the conductor's self-distance g:
// mu0/2pi [l asinh(l/g) - sqrt(l^2 + g^2) + g], which is mu0 l/2pi (ln(2l/rho) - 3/4) for a
// uniform current and mu0 l/2pi (ln(2l/rho) - 1) for a surface current when rho << l.
// Zero for l = 0.
long double StraightWireSelf(long double l, long double rho, Current current);

}  // namespace quibrex::geometry
