// An independent solution of the coupled circuit for the tests: the four state equations
//   C1 dVC1/dt = -IL1,  C2 dVC2/dt = -IL2,
//   L1 dIL1/dt + M dIL2/dt = VC1 - R1 IL1,  M dIL1/dt + L2 dIL2/dt = VC2 - R2 IL2,
// with M = K12 sqrt(L1 L2), VC1(0) = Vc10 and every other state 0, integrated in quadruple
// precision (__float128) by the matrix exponential of the state matrix: a Taylor series of
// the one-step propagator, applied over as many equal steps as keep each step small.
// Nothing here uses the analysis code; results are rounded to long double.
#pragma once

#include <vector>

namespace quibrex::reference {

// Element values in SI units (F, H, ohm, V); the elements must give L1 L2 > 0 and K12^2 != 1.
struct Elements {
  long double C1, L1, R1, C2, L2, R2, K12, Vc10;
};

// The default circuit of the main window: 1 nF, 1 mH, 10 pF, 100 mH, k12 0.6, 1 V, lossless.
Elements DefaultElements();

// The element values of the parameter set (app/parameters.h) as they stand.
Elements ParameterElements();

// The state at one instant: volts and amperes (the currents NOT multiplied by RFactor).
struct State {
  long double t;
  long double vc1, vc2, il1, il2;
};

class Circuit {
 public:
  explicit Circuit(const Elements& elements);

  // The state at time t (s), any sign.
  State At(long double t) const;

  // States at count >= 2 equally spaced instants from t_begin to t_end inclusive.
  std::vector<State> Trajectory(long double t_begin, long double t_end, int count) const;

  // The instant of largest |VC2| in [t_begin, t_end], located on a grid of `grid` samples and
  // refined to quadruple precision where dVC2/dt = -IL2/C2 changes sign; an end point when
  // the largest value lies there.
  State PeakOfVc2(long double t_begin, long double t_end, int grid = 2000) const;

  // Energy in C1, C2, L1, L2 and the mutual inductance at a state (J); the total is
  // Vc10^2 C1 / 2 at t = 0 and stays so without losses.
  long double Energy(const State& s) const;

 private:
  Elements e_;
};

}  // namespace quibrex::reference
