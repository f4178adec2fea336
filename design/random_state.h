// The state of the optimiser's random number generator (NextRandom).
#pragma once

#include <cstdint>

namespace quibrex {

// 0 when the program starts; each NextRandom call advances it to state * 134775813 + 1 (mod 2^32).
extern uint32_t RandomState;

}  // namespace quibrex
