// The primary's tap: the fractional turn that tunes the primary to the secondary, or that gives
// the design dialog's L1 for a mode k:l.
#pragma once

#include <cstdint>

#include "app/input_error.h"
#include "geometry/coil_elements.h"

namespace quibrex::geometry {

// A target the wound turns cannot reach: the search failed, the description itself is valid.
class TapOutOfReach : public ElementsFailed {
 public:
  using ElementsFailed::ElementsFailed;
};

// A tap found, and the elements with the primary tapped there.
struct TapResult {
  long double tap;
  CoilElements elements;
};

// A mode's tap: as TapResult, with the L1 and k12 the mode needs beside the elements' own
// (elements.k12 is the coupling the geometry gives at that tap).
struct ModeTapResult {
  long double tap;
  CoilElements elements;
  long double mode_L1;
  long double mode_k12;
};

// L1 (H) of d's primary tapped at tap turns (0 <= tap <= PrimaryTurns), the other keys as they
// are: it grows with the tap, by the turn's self-inductance and its mutual inductances.
long double L1AtTap(const CoilDescription& d, long double tap);

// The tap at which f1 = f2 with the tank capacitor c1 (F), that is L1 = 1 / ((2 pi f2)^2 c1):
// GSL's Brent solver on L1(tap) over 0 ... PrimaryTurns, to the double's resolution of the tap.
// d is checked (CheckDescription) with its tap ignored. Throws TapOutOfReach when the wound
// turns cannot reach it: "the tap cannot reach f1 = f2 (f2 = 250.0 kHz): the wound turns give f1
// from 212.4 kHz to 1.230 MHz" (or "from 212.4 kHz upwards" without leads, whose L1 tends to 0).
TapResult TapForSecondary(const CoilDescription& d, long double c1);

// The tap at which L1 equals the ideal design's for mode k:l (DesignMode with c1 and the
// geometry's L2 and C2), by the same search. Throws InputError when l - k is even, or
// TapOutOfReach when the wound turns cannot reach that L1 (the message gives the range of L1
// they reach).
ModeTapResult TapForMode(const CoilDescription& d, long double c1, int32_t k, int32_t l);

}  // namespace quibrex::geometry
