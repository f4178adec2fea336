// The coil's solid parts cut through the axis: each part's section in the half-plane r >= 0, in
// metres, r from the axis and z up from the ground plane, and the clearance between two parts.
// Every part is a solid of revolution about the axis or, for the primary, a conductor wound
// about it, so two parts are apart exactly when their sections in this half-plane are.
#pragma once

#include "geometry/coil_description.h"

namespace quibrex::geometry {

// A round section: a conductor's, a toroid's tube, a sphere (centred on the axis); m.
struct PartCircle {
  long double r, z, radius;
};

// The winding on its form: the wire's layer from the form's radius out to the insulated wire's
// outer radius, from the winding's bottom to its top; m. Clearance takes it solid from the axis
// out, the form with it.
struct PartBox {
  long double inner;  // the form's radius, where the wire's layer starts
  long double outer, bottom, top;
};

// The primary's conductor: its centre line runs from (r0, z0) along (dr, dz) per turn for
// `turns` turns (the wound turns, not only those in use), a round conductor of `radius` about
// it; its section in the half-plane is that stretch widened by the radius.
struct PartStrand {
  long double r0, z0, dr, dz, turns, radius;
};

// The parts of d as its keys stand, without the checks between them.
PartBox WindingPart(const CoilDescription& d);
// The topload's section: a toroid's tube about its centre circle (r = diameter/2 - tube/2), a
// sphere on the axis; meaningful only with a topload.
PartCircle ToploadPart(const CoilDescription& d);
// The strike ring's section, meaningful only when StrikeRingDiameter is more than 0.
PartCircle StrikeRingPart(const CoilDescription& d);
PartStrand PrimaryPart(const CoilDescription& d);

// The least distance between two parts' solids, m: more than 0 when they stand clear, 0 or less
// when they touch or overlap (a strand's and a box's overlap counts as 0).
long double Clearance(const PartCircle& a, const PartCircle& b);
long double Clearance(const PartStrand& s, const PartCircle& c);
long double Clearance(const PartStrand& s, const PartBox& box);

}  // namespace quibrex::geometry
