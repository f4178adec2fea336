// The lossless coil of a mode k:l: the formulas behind the design dialog.
#pragma once

#include <cstdint>

namespace quibrex {

// The design of one mode: base angular frequency (rad/s), whose multiples k*w0 and l*w0 are the
// two resonances; primary inductance (H); coupling coefficient.
struct ModeDesign {
  long double w0;
  long double L1;
  long double k12;
};

// True when l - k is odd; formed in 64 bits, so every pair of 32-bit multipliers is decided.
bool OddDifference(int32_t k, int32_t l);

// The integer terms of the mode, converted to extended: k^2 + l^2, l^2 - k^2 and 2*k^2*l^2.
// Formed in 64-bit integers, exact while 2*k^2*l^2 < 2^64 (|k*l| <= 3037000499); beyond, the last
// one is the extended square of the exact product k*l, doubled. Precondition: l - k odd.
struct ModeTerms {
  long double sum_of_squares;
  long double difference_of_squares;
  long double twice_product_squared;
};
ModeTerms FormModeTerms(int32_t k, int32_t l);

// Designs mode k:l for c1, l2, c2 (F, H, F) in extended precision, each value in the order
// w0 = sqrt(((k^2+l^2) / (2k^2l^2)) / (c2*l2)), L1 = (c2*l2) / c1, k12 = (l^2-k^2) / (k^2+l^2).
// Abandons the command (CommandError) when one of them faults. Precondition: l - k odd.
ModeDesign DesignMode(int32_t k, int32_t l, long double c1, long double l2, long double c2);

}  // namespace quibrex
