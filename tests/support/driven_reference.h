// An independent solution of the circuit driven by a solid-state bridge, for the tests: the
// state equations
//   C1 dVC1/dt = -IL1,  C2 dVC2/dt = -IL2,
//   L1 dIL1/dt + M dIL2/dt = VC1 - R1 IL1 + u,  M dIL1/dt + L2 dIL2/dt = VC2 - R2 IL2,
// with M = K12 sqrt(L1 L2), VC1(0) = Vc10 and every other state 0, where the source u is the
// bridge (the arc's -Varc sign(IL1) of switched_reference.h stands in the same place). They are
// integrated in quadruple precision (__float128) by a Taylor series of order 32 over steps of
// 0.2 over the state matrix's largest row norm, and every event is located on the step's
// polynomial by bisection to the quadruple type's limit. The rules:
// - The burst's half-cycles: the first is driven at u = +V and answers the zero at which IL1
//   leaves the positive sign (IL1 starts at 0; with Vc10 below -V it first swings negative,
//   enters the positive sign and leaves it). A half-cycle driven in direction s ends LeadTime
//   before the zero at which IL1 would leave the sign s were the drive kept on (that zero is found
//   by integrating ahead, and the half-cycle then taken from its start to the instant lead before
//   it); the next answers the zero at which IL1 leaves -s and is driven at -s.
// - The burst ends at the first half-cycle's end at or after OnTime. With the limit in the stop
//   mode it ends at the end of the half-cycle in which |IL1| first reached CurrentLimit; in the
//   skip mode a half-cycle (driven or skipped) in which |IL1| reached the limit is followed by a
//   skipped one: the bridge off, u = 0 with the primary shorted, ending at the zero at which IL1
//   leaves its sign (no lead), after which the drive resumes in the direction of the current.
// - After the burst the bridge's diodes conduct while IL1 flows, u = -V sign(IL1); at a zero of
//   IL1 the primary is open (IL1 = 0, VC1 held, the secondary rings alone) unless the primary's
//   open-circuit voltage VC1 - (M/L2)(VC2 - R2 IL2) exceeds V in the other direction; while open,
//   the diodes conduct again as soon as that voltage's magnitude exceeds V, IL1 growing in its
//   direction.
// Nothing here uses the analysis code; results are rounded to long double, the energies also
// kept in quadruple precision for the balance.
#pragma once

#include <vector>

#include "reference_circuit.h"

namespace quibrex::reference {

// The bridge as the primary sees it: V is the drive voltage across the primary (the bus voltage
// for a full bridge, half of it for a half bridge), above 0. A lead must be shorter than every
// half-cycle (a switching instant at or before its half-cycle's start fails the run).
struct Bridge {
  enum class Limit { kStop, kSkip };
  long double voltage = 0;    // V
  long double on_time = 0;    // s
  long double lead_time = 0;  // s, 0 or above
  bool limited = false;
  long double current_limit = 0;  // A, when limited
  Limit limit_mode = Limit::kStop;
};

// One half-cycle of the burst.
struct HalfCycle {
  long double start = 0, end = 0;  // s
  int drive = 0;                   // u = drive V: +1 or -1, 0 for a skipped half-cycle
  int lobe = 0;                    // the sign of IL1 whose end it answers
  long double zero = 0;  // that zero: where IL1 leaves `lobe` under the half-cycle's own u;
                         // end = zero - LeadTime when driven, end = zero when skipped
  long double peak = 0, peak_time = 0;  // the largest |IL1| within start..end
  long double switching_current = 0;    // IL1 at the end (0 without a lead)
  bool limit_reached = false;
  long double limit_time = 0;  // the first instant |IL1| reached the limit within it
  State at_end{};
};

// One interval of the diodes' conduction after the burst: IL1 of sign `sign`, u = -sign V.
struct DiodeInterval {
  long double start = 0, end = 0;  // s
  int sign = 0;
  bool complete = false;  // ended at a zero of IL1, not at the run's end
  State at_end{};
};

// The energies (J) from t = 0 to the run's end. The bus's power u IL1 is split by its sign:
// from_bus its positive part, to_bus its negative part (the burst's, where a lead's current
// runs against the drive, and the diodes' after the burst), to_bus_after_burst the diodes' alone.
// held_start and held_end are what C1, C2, L1, L2 and M hold at 0 and at the end, so that
// from_bus - to_bus = held_end - held_start + r1_loss + r2_loss.
template <class Real>
struct DrivenEnergies {
  Real from_bus = 0, to_bus = 0, to_bus_after_burst = 0, r1_loss = 0, r2_loss = 0, held_start = 0,
       held_end = 0;
};

struct DrivenRun {
  std::vector<State> samples;          // at the instants asked for within 0..t_end
  std::vector<HalfCycle> half_cycles;  // the burst's, those complete within the run
  bool burst_ended = false;
  long double burst_end = 0;  // s: the end of the burst's last half-cycle
  bool tripped = false;
  long double trip_time = 0;          // s: the first instant |IL1| reached the limit
  std::vector<DiodeInterval> diodes;  // after the burst, in order
  // The diodes' end: the start of the open interval that lasts to t_end, when there is one.
  bool diodes_ended = false;
  long double diodes_end = 0;
  DrivenEnergies<long double> energy;
  DrivenEnergies<__float128> exact;                         // the same in quadruple precision
  long double peak_il1 = 0, peak_il1_time = 0;              // the largest |IL1| of the run
  long double peak_vc1 = 0, peak_vc1_time = 0;              // the largest |VC1| of the run
  long double peak_vc2 = 0, peak_vc2_time = 0;              // the largest |VC2| of the run
  long double peak_vc2_burst = 0, peak_vc2_burst_time = 0;  // ... within the burst
  long double ic1_rms_burst = 0;  // A: the RMS of IC1 = IL1 over 0..burst end (or the run's end)
  State at_end{};
  // A lead reached back before its half-cycle's start, or the diodes changed over ten million
  // times: the run stopped there.
  bool failed = false;
};

class DrivenCircuit {
 public:
  DrivenCircuit(const Elements& elements, const Bridge& bridge);

  // Integrates from t = 0 to t_end with `steps_scale` times the usual step (1 the usual, 0.5 for
  // the error estimate), returning the states at the increasing instants asked for and the
  // burst's events and energies.
  DrivenRun Run(const std::vector<long double>& instants, long double t_end,
                double steps_scale = 1) const;

 private:
  Elements e_;
  Bridge bridge_;
};

// The two frequencies (Hz) of the lossless coupled circuit, the roots of
// (1 - k^2) w^4 - (w1^2 + w2^2) w^2 + w1^2 w2^2 = 0 with w1^2 = 1/(L1 C1), w2^2 = 1/(L2 C2).
struct ModeFrequencies {
  long double lower = 0, upper = 0;
};
ModeFrequencies LosslessModes(const Elements& elements);

}  // namespace quibrex::reference
