#include "geometry/field_solution.h"

#include <algorithm>
#include <cmath>

#include "geometry/coupling.h"
#include "geometry/physical_constants.h"
#include "geometry/primary.h"
#include "geometry/solenoid.h"

namespace quibrex::geometry {

namespace {

// The panels per surface at a step of the rule.
int PanelsOf(FieldDetail detail) {
  return 16 << static_cast<int>(detail);
}

// The band from z0 to z1 at radius r: one panel, or four of 1 : 2 : 4 : 8 from the end at z0
// (end > 0: from z1) when it ends the winding.
void AddBand(FieldProblem& problem, int conductor, long double r, long double z0, long double z1,
             int end) {
  if (end == 0) {
    AddLine(problem.panels, r, z0, r, z1, 1, 0);
  } else {
    constexpr long double kShares[] = {0, 1, 3, 7, 15};  // running sums of 1, 2, 4, 8
    for (int i = 0; i < 4; ++i) {
      const long double a = kShares[i] / 15;
      const long double b = kShares[i + 1] / 15;
      if (end < 0) {
        AddLine(problem.panels, r, z0 + a * (z1 - z0), r, z0 + b * (z1 - z0), 1, 0);
      } else {
        AddLine(problem.panels, r, z1 - b * (z1 - z0), r, z1 - a * (z1 - z0), 1, 0);
      }
    }
  }
  problem.conductor.resize(problem.panels.size(), conductor);
}

// The coil's highest point above the ground plane, topload and primary included.
long double HighestPoint(const CoilDescription& d) {
  const long double top = d.secondary_base + d.secondary_height;
  long double highest = top;
  if (d.topload == ToploadKind::kToroid) highest = top + d.topload_height + d.topload_tube / 2;
  if (d.topload == ToploadKind::kSphere) highest = top + d.topload_height + d.topload_diameter / 2;
  if (d.strike_ring_diameter > 0) {
    highest =
        std::max(highest, d.secondary_base + d.strike_ring_height + d.strike_ring_conductor / 2);
  }
  return highest;
}

FieldProblem ProblemWith(const CoilDescription& d, int n, BandEdges* edges) {
  const Solenoid s = SecondaryOf(d);
  const int whole = static_cast<int>(floorl(s.turns));
  if (whole < 3) {
    throw DescriptionError("SecondaryTurns",
                           "SecondaryTurns must be at least 3 for Capacitance=field");
  }
  const int bands = std::clamp(n, 3, whole);
  const BandEdges band_edges = EqualBands(s, bands);
  FieldProblem problem;
  problem.ground_plane = true;
  const long double r = WindingRadius(s);
  for (int b = 0; b < bands; ++b) {
    const int end = b == 0 ? -1 : b == bands - 1 ? 1 : 0;
    AddBand(problem, b, r, s.base + band_edges[b], s.base + band_edges[b + 1], end);
  }
  problem.conductors = bands;
  const Topload t = ToploadOf(d);
  if (t.kind != ToploadKind::kNone) {
    if (t.kind == ToploadKind::kToroid) {
      AddTorus(problem.panels, (t.diameter - t.tube) / 2, t.tube / 2, t.centre_height, n);
    } else {
      AddSphere(problem.panels, t.diameter / 2, t.centre_height, n);
    }
    problem.conductor.resize(problem.panels.size(), bands);
    problem.conductors = bands + 1;
  }
  if (d.strike_ring_diameter > 0) {
    AddTorus(problem.panels, d.strike_ring_diameter / 2, d.strike_ring_conductor / 2,
             d.secondary_base + d.strike_ring_height, n);
  }
  const long double wall_top = d.ceiling_height > 0 ? d.ceiling_height : 2 * HighestPoint(d);
  if (d.wall_radius > 0) {
    AddLine(problem.panels, d.wall_radius, 0, d.wall_radius, wall_top, n, 1);
  }
  if (d.ceiling_height > 0) {
    const long double radius = d.wall_radius > 0 ? d.wall_radius : 2 * d.ceiling_height;
    AddLine(problem.panels, 0, d.ceiling_height, radius, d.ceiling_height, n, 1);
  }
  problem.conductor.resize(problem.panels.size(), -1);
  if (edges != nullptr) *edges = band_edges;
  return problem;
}

// The field solution with n bands; coupled to the primary by the winding inductances couple
// only when they are given (the convergence check's coarser solution needs f1 and C_es alone).
SecondaryField SolveWith(const CoilDescription& d, int n, const Inductances* couple) {
  BandEdges edges;
  const FieldProblem problem = ProblemWith(d, n, &edges);
  const std::vector<long double> c = CapacitanceMatrix(problem);
  const Solenoid s = SecondaryOf(d);
  const std::vector<long double> l = BandInductances(s, edges);
  const bool topload = problem.conductors > static_cast<int>(edges.size()) - 1;
  const WindingModes modes = SolveWindingModes(l, c, topload, edges);
  SecondaryField f;
  std::copy(modes.f, modes.f + 3, f.f_modes);
  f.L_es = modes.L_es;
  f.C_es = modes.C_es;
  f.L_bands = 0;
  for (const long double x : l) f.L_bands += x;
  const Winding winding{2 * WindingRadius(s), s.height, s.turns};
  f.C2_table = SecondaryC2(winding, d.self_capacitance, ToploadOf(d)).total;
  const int conductors = problem.conductors;
  f.C_topload = topload ? c[static_cast<size_t>(conductors) * conductors - 1] : 0;
  f.voltage_at = modes.voltage_at;
  f.voltage = modes.voltage;
  f.current_at = modes.current_at;
  f.current = modes.current;
  f.band_edges = edges;
  f.bands = static_cast<int>(edges.size()) - 1;
  f.panels = static_cast<int>(problem.panels.size());
  f.f1_change = 0;
  f.C_es_change = 0;
  f.L_dc = 0;
  if (couple != nullptr) CoupleToPrimary(f, d, *couple);
  return f;
}

}  // namespace

FieldProblem CoilFieldProblem(const CoilDescription& d, FieldDetail detail, BandEdges* edges) {
  CheckDescription(d);
  return ProblemWith(d, PanelsOf(detail), edges);
}

SecondaryField SolveSecondaryField(const CoilDescription& d, FieldDetail detail) {
  CheckDescription(d);
  return SolveSecondaryField(d, detail, WindingInductances(PrimaryOf(d), SecondaryOf(d)));
}

SecondaryField SolveSecondaryField(const CoilDescription& d, FieldDetail detail,
                                   const Inductances& dc) {
  CheckDescription(d);
  const int n = PanelsOf(detail);
  SecondaryField f = SolveWith(d, n, &dc);
  const SecondaryField coarser = SolveWith(d, n / 2, nullptr);
  f.f1_change = fabsl(f.f_modes[0] / coarser.f_modes[0] - 1);
  f.C_es_change = fabsl(f.C_es / coarser.C_es - 1);
  return f;
}

void CoupleToPrimary(SecondaryField& f, const CoilDescription& d, const Inductances& dc) {
  const Solenoid s = SecondaryOf(d);
  const PrimaryWinding p = PrimaryOf(d);
  f.L_dc = dc.L2;
  f.L1 = dc.L1;
  f.M_dc = dc.M;
  f.k12_dc = dc.k12;
  // The circuit's current is the one that stores the mode's energy in L_es: w C_es at 1 V.
  const std::vector<long double> mutual = BandMutuals(p, s, f.band_edges);
  const long double current = 2 * kPi * f.f_modes[0] * f.C_es;
  f.M_es = 0;
  for (size_t i = 0; i < mutual.size(); ++i) f.M_es += mutual[i] * f.current[i];
  f.M_es /= current;
  f.k12 = f.M_es / sqrtl(f.L1 * f.L_es);
}

}  // namespace quibrex::geometry
