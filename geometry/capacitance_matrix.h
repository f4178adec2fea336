// The capacitance matrix of conductors made of ring panels, by collocation: each panel's charge
// uniform over it, the potential matched at each panel's middle, the dense system solved once
// for every conductor at 1 V with the others at 0 V.
#pragma once

#include <vector>

#include "geometry/computation.h"
#include "geometry/ring_panel.h"

namespace quibrex::geometry {

// The panels, the conductor each belongs to (0, 1, ... conductors - 1, or -1 for a grounded
// surface, held at 0 V and counted in no conductor), and whether the plane z = 0 is a grounded
// plane, taken by images (every panel then has an image of opposite charge mirrored in z = 0;
// panels must lie at z >= 0).
struct FieldProblem {
  std::vector<RingPanel> panels;
  std::vector<int> conductor;
  int conductors = 0;
  bool ground_plane = false;
};

// The Maxwell capacitance matrix (F), conductors x conductors, row-major: entry (i, j) is the
// charge on conductor i with conductor j at 1 V and every other conductor, grounded surface and
// the ground plane at 0 V. Symmetric to the rule's accuracy; the diagonal is each conductor's
// capacitance to all the rest, the off-diagonal entries are negative. The panels' potential
// coefficients (PanelPotential) in long double, the system in double by Eigen's LU with partial
// pivoting. Reads cancel (when given) before each row of the coefficients, throwing Cancelled
// once it is set.
std::vector<long double> CapacitanceMatrix(const FieldProblem& problem,
                                           const CancelFlag* cancel = nullptr);

// The capacitance (F) of one conductor alone with what else the problem holds grounded: the
// problem's only conductor at 1 V.
long double Capacitance(const FieldProblem& problem);

}  // namespace quibrex::geometry
