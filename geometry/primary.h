// The primary's inductance L1 from its turns taken as coaxial circles.
//
// Turn i of the winding (i = 0, 1, ...) runs from i to i + 1 pitches along the generator; it is
// taken as the circle at the turn's middle: radius inner/2 + (i + 1/2) dr, height
// height + (i + 1/2) dz, with (dr, dz) = pitch (cos a, sin a), a = 0 flat, 90 deg helix, the
// cone's angle. The whole turns' L1 is sum_i L_loop(r_i) + sum_{i != j} M(r_i, r_j, z_i - z_j),
// with the conductor's current on its surface (the skin depth of tubing at the primary's
// frequency is far below its radius). Against the Neumann integral of the true spiral path (the
// conductor's self-distance within a turn, the centre lines between turns) this is within
// 0.15 % from 5 to 20 turns at pitches from 6.5 to 20 mm (the cases of primary_test.cpp).
//
// A tap at n + f turns (0 < f < 1) adds the partial turn, an open arc over the angles 0 to
// 2 pi f from the last whole turn's end, at the middle of its stretch, n + f/2:
// - its self-inductance is the open arc's (ArcSelf at that radius) scaled by L_loop / ArcSelf of
//   the closed loop, so that it grows from 0 to exactly the whole turn's L_loop;
// - its mutual inductance with whole turn i is f M between the arc's circle and turn i's circle
//   over the same angles, n + f/2 - (n - i) pitches along the generator: a whole turn's part
//   beside the arc stands one pitch per turn away from it, as on the spiral, not at its own
//   middle. The arc's mutual with a coaxial circle is exactly f times the full circle's (the
//   circle's field does not depend on the angle), so the sum is exact for the circles.
// The partial turn's two parts meet the whole turn's at f = 1, so L1 is continuous and rising
// in the tap. Against the Neumann integral a partial turn stays within 0.15 % too, where taking
// it as f of a loop at its middle against the whole circles was up to 1.2 % high. Only the turns
// up to the tap carry current; the rest are ignored. The coupling to the secondary takes the
// partial turn as its circle at the middle of its stretch, of weight f (PrimaryCircles), exact
// for the arc against a closed circle.
#pragma once

#include "geometry/primary_winding.h"

namespace quibrex::geometry {

// The winding's advance per turn along its generator: radius and height (m), (dr, dz) =
// pitch (cos a, sin a), a = 0 flat, 90 degrees a helix, the cone's angle.
struct PrimaryStep {
  long double dr;
  long double dz;
};
PrimaryStep StepOf(const PrimaryWinding& p);

// One turn as a coaxial circle: radius and height (m) and the share of a turn it stands for.
struct TurnCircle {
  long double radius;
  long double height;
  long double weight;
};

// The most circles a primary is taken as: its tap's whole turns and the partial one.
constexpr int kMaxPrimaryCircles = 512;

// The circles of the turns in use, up to the tap, into circles[]; returns their count, at most
// kMaxPrimaryCircles (a tap beyond is cut there). A tap of 0 gives none.
int PrimaryCircles(const PrimaryWinding& p, TurnCircle* circles);

// L1 of the turns in use and the leads (as one straight conductor), H.
long double PrimaryInductance(const PrimaryWinding& p);

}  // namespace quibrex::geometry
