// The time response of the expanded outputs.
#pragma once

#include <cstdint>

namespace quibrex {

// Value of output i (1 VC1, 2 VC2, 3 IL1, 4 IL2) at physical time t (s): volts for the
// voltages, amperes times RFactor for the currents. Valid after BuildCircuit.
long double EvalOutput(int32_t i, long double t);

}  // namespace quibrex
