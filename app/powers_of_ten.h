// Powers of ten in extended precision: the tables the number texts scale by, in both
// directions, so that reading and writing a number round the same way.
#pragma once

#include <cstdint>

namespace quibrex {

// v·10^m, or v/10^m when divide is set, for 0 <= m < 5120: up to three correctly rounded steps
// by 10^(m mod 32), 10^(32·((m div 32) mod 16)) and 10^(512·(m div 512)), in that order. A
// result beyond the extended range raises the overflow flag.
long double ScaleByPowerOfTen(long double v, int64_t m, bool divide);

// digits·10^k with the sign applied: one scaling by the power of ten in correctly rounded
// steps. From 10^±5120 on, infinity or zero at once (a zero mantissa stays zero).
long double ScaledDecimal(long double digits, int64_t k, bool negative);

}  // namespace quibrex
