// An independent value for a primary's inductance: the Neumann double integral over the true
// winding path (a plane Archimedean spiral, a helix or a conical spiral), not its circles.
#pragma once

namespace quibrex::geometry::testing {

// The path r(t) = r0 + dr t / 2pi, z(t) = dz t / 2pi at azimuth t, 0 <= t <= 2pi turns.
struct SpiralPath {
  double r0;
  double dr;  // radius gained per turn
  double dz;  // height gained per turn
  double turns;
};

// The self-inductance of a round tube of radius rho carrying its current on its surface along
// the path, H: mu0/4pi times the double integral of dl1.dl2 / |r1 - r2| over the path twice.
// Where the two points lie within one radian of each other along the path (the same stretch of
// conductor) they are taken on two copies of the path moved apart by rho (the tube's geometric
// mean distance from itself), each by rho/2 from the centre line, across the winding's surface
// (normal to the path and its generator); moving the two symmetrically keeps the error of the
// radius to order (rho/r)^2. Elsewhere, between turns, both lie on the centre line, the
// distance at which a tube's surface current acts on another. The switch at one radian costs
// about rho^2 / (2 r^2) of the stretch's own term: the value moves by 5e-5 from half a radian to
// one and by 4e-6 from one to two. A path of no advance is a closed loop, all of it one
// stretch: Maxwell's M(r, r, rho).
double SpiralNeumannInductance(const SpiralPath& path, double rho);

}  // namespace quibrex::geometry::testing
