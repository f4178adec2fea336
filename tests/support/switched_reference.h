// An independent solution of the circuit with the spark gap as it behaves, for the tests: the
// switched state equations
//   C1 dVC1/dt = -IL1,  C2 dVC2/dt = -IL2,
//   L1 dIL1/dt + M dIL2/dt = VC1 - R1 IL1 - Varc sign(IL1),  M dIL1/dt + L2 dIL2/dt = VC2 - R2 IL2
// while the gap conducts, and IL1 = 0, dVC1/dt = 0 with the secondary alone once it is out,
// integrated in quadruple precision (__float128) by a Taylor series of order 32 over steps of
// 0.2 over the state matrix's largest row norm (the states balanced by energy, so that each
// entry is a frequency): the series' remainder stays below 1e-58 of the state. Each zero of IL1
// is located on the step's polynomial by bisection to the quadruple type's limit, and there the
// gap's rules are applied as the program's documentation words them: out at the zero that ends
// the N-th notch (a half-cycle whose largest |IL1| is below both neighbours'), at the first zero
// at or after T, or when the drive VC1 - (M/L2)(VC2 - R2 IL2) towards the other direction is not
// above Varc. Nothing here uses the analysis code.
#pragma once

#include <vector>

#include "reference_circuit.h"

namespace quibrex::reference {

struct Gap {
  enum class Rule { kNever, kNotch, kAfter };
  long double varc = 0;  // V
  Rule rule = Rule::kNever;
  int notch = 0;
  long double after = 0;  // s
};

struct SwitchedRun {
  std::vector<State> samples;  // at the instants asked for (currents in amperes)
  bool quenched = false;
  long double quench_time = 0;
  int zeros_before_quench = 0;  // zeros of IL1 passed while conducting, the quench's included
  // Energies (J) up to the run's end: what the elements hold, what R1, R2 and the arc took.
  long double held = 0, r1_loss = 0, r2_loss = 0, arc_loss = 0;
  State at_quench{};  // the state at the quench
};

class SwitchedCircuit {
 public:
  SwitchedCircuit(const Elements& elements, const Gap& gap);

  // Integrates from t = 0 to t_end with `steps_scale` times the usual step (1 the usual, 0.5 for
  // the error estimate), returning the states at the increasing instants asked for (within
  // 0..t_end); the energies only with `losses` set, which costs the series' products.
  SwitchedRun Run(const std::vector<long double>& instants, long double t_end,
                  double steps_scale = 1, bool losses = false) const;

 private:
  Elements e_;
  Gap gap_;
};

}  // namespace quibrex::reference
