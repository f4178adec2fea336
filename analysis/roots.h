// Roots of a real polynomial of degree 0..5 by Newton's iteration with deflation.
#pragma once

#include <cstdint>

namespace quibrex {

// Finds the n roots of c[0] + c[1] s + ... + c[n] s^n (lowest power first, c[n] != 0) and
// stores root i in re[i], im[i] for i = n down to 1: exact zeros first, then the roots in the
// order found, each complex root followed by its conjugate, the last from the linear case at
// index 1. Each search starts at 1.1 + 1.1j; a multiple root is found on the derivative and
// stored once per multiplicity. The step tolerance starts at 1e-14 and grows tenfold, with a
// log line, after every 51 unconverged steps. n = 0 logs "No finite roots" and stores nothing.
// c is read only; entries of re and im above n are not touched.
void FindRoots(int32_t n, const long double (&c)[6], long double (&re)[7], long double (&im)[7]);

}  // namespace quibrex
