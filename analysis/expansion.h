// Partial-fraction expansion of one response over the poles, by interpolation on |s| = 1.1.
#pragma once

#include <cstdint>

namespace quibrex {

// Expands output i (1..4) Gain*N(s)/D(s) into the terms of its record: one term per pole j
// (1..DenDegree; RealPole, ComplexPole carrying its conjugate, or Conjugate, Order the
// multiplicity counter, Partner the paired term) and, when N is not of lower degree,
// Polynomial terms s^Order. The coefficients, Gain included, solve the system that samples F
// and the basis functions at TermCount points of the circle |s| = 1.1. With ListTerms set the
// time-domain components are logged. A sample point within 1e-6 of a pole, or a singular
// system, logs its message, releases the solver and abandons the command.
void ExpandOutput(int32_t i);

// Expands the four outputs as ExpandOutput(1) to ExpandOutput(4) do, with the same terms, log
// lines and faults in the same order. Where the four systems have the same matrix (the same
// poles and sample points, no polynomial terms), its reduction is shared: each output after
// the first only forms and solves for its own right-hand side.
void ExpandOutputs();

// Expands count functions N_k(s)/D(s), N_k cubic with coefficients num[k][0..3] (lowest power
// first), over the poles as BuildCircuit left them, in the terms of output 1's layout (kinds,
// orders and partners, which every output shares): res_re[k][j], res_im[k][j] for the terms
// j = 1..DenDegree. The matrix is output 1's, reduced once; each function solves for its own
// right-hand side. A fault or a singular system ends the command. Valid after BuildCircuit.
void ExpandOverPoles(const long double (*num)[4], int32_t count, long double (*res_re)[7],
                     long double (*res_im)[7]);

}  // namespace quibrex
