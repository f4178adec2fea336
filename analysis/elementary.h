// Exponential, sine and cosine in extended precision for the time response, where libm's
// general-purpose routines would dominate the cost of an evaluation. The argument is reduced by
// a Cody-Waite split of ln2/32 or pi/32, a table supplies the function at the nearest multiple,
// and short Taylor polynomials, truncated below a rounding unit, cover the rest; results are
// within about one unit in the last place. Outside the ranges handled here, and for arguments
// that are not finite, the libm routines run instead, so overflow and invalid operations raise
// their flags as libm raises them.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quibrex {

namespace elementary {

extern const long double kExp2High[32];  // 2^(j/32) rounded
extern const long double kExp2Low[32];   // 2^(j/32) - kExp2High[j], rounded
extern const long double kSinTable[64];  // sin(j pi/32) rounded
extern const long double kCosTable[64];  // cos(j pi/32) rounded

// An extended value as two doubles whose sum is the value exactly: its significand's top 53
// bits and the rest. An 80-bit load is microcoded, about three cycles of the decoder each and a
// burst of micro-operations; two 8-byte loads and an exact addition take less than one.
struct Split {
  double high;
  double low;
};

// The value s holds: the sum of its parts, exact in the x87 unit's 64-bit precision.
inline long double Joined(const Split& s) {
  return static_cast<long double>(s.high) + s.low;
}

// The tables above split, one row for each multiple of the reduction step.
struct ExpRow {
  Split high;  // kExp2High[j]
  Split low;   // kExp2Low[j]
};
struct SinCosRow {
  Split sine;    // kSinTable[j]
  Split cosine;  // kCosTable[j]
};
extern const std::array<ExpRow, 32> kExpRows;
extern const std::array<SinCosRow, 64> kSinCosRows;

// The polynomials' and reductions' constants that need more than a double, split. They are
// defined in elementary.cpp, out of the optimiser's sight, which would fold each sum back into
// an 80-bit constant.
struct ExpConstants {
  Split inverse_step;        // 32/ln2
  Split step_low;            // ln2/32 beyond its first 32 bits
  Split c7, c6, c5, c4, c3;  // 1/7!, 1/6!, ... 1/3!
};
struct SinCosConstants {
  Split inverse_step;     // 32/pi
  Split step_low;         // pi/32 beyond its first 64 bits
  Split s9, s7, s5, s3;   // 1/9!, 1/7!, 1/5!, 1/3!
  Split c10, c8, c6, c4;  // -1/10!, 1/8!, 1/6!, 1/4!
};
extern const ExpConstants kExpConstants;
extern const SinCosConstants kSinCosConstants;

// v rounded to the nearest integer (ties to even), for |v| <= 2^53, and that integer in *n.
// The integer is converted from a double, which holds it exactly, by the SSE unit: the x87
// conversion switches the rounding mode there and back, at a cost that depends on code placement.
inline long double Nearest(long double v, int64_t* n) {
  constexpr long double kShift = 0x1.8p63L;
  const long double k = (v + kShift) - kShift;
  *n = static_cast<int64_t>(static_cast<double>(k));
  return k;
}

// 2^k for -16382 <= k <= 16383. Within the range of a double it is read as one (one 8-byte
// load; the extended form is stored in two parts and reloaded whole, which stalls).
inline long double PowerOfTwo(int32_t k) {
  if (k >= -1022 && k <= 1023) return std::bit_cast<double>(static_cast<uint64_t>(1023 + k) << 52);
  const uint64_t mantissa = 0x8000000000000000ULL;
  const uint16_t exponent = static_cast<uint16_t>(16383 + k);
  long double value = 0;
  std::memcpy(&value, &mantissa, sizeof mantissa);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &exponent, sizeof exponent);
  return value;
}

}  // namespace elementary

// e^x.
[[gnu::always_inline]] inline long double ExpX(long double x) {
  using namespace elementary;
  if (!(fabsl(x) <= 11000)) return expl(x);
  const ExpConstants& c = kExpConstants;
  constexpr long double kHigh = 0xb17217f7p-37L;  // ln2/32, 32 bits: k*kHigh exact
  int64_t n = 0;
  const long double k = Nearest(x * Joined(c.inverse_step), &n);
  const long double r = (x - k * kHigh) - k * Joined(c.step_low);  // |r| <= ln2/64
  const ExpRow& row = kExpRows[n & 31];
  // e^r - 1 to r^7/7!; the r^8 term stays below a tenth of a rounding unit for |r| <= ln2/64
  long double p = Joined(c.c7);
  p = p * r + Joined(c.c6);
  p = p * r + Joined(c.c5);
  p = p * r + Joined(c.c4);
  p = p * r + Joined(c.c3);
  p = p * r + 1.0L / 2;
  const long double q = r + (r * r) * p;
  const long double high = Joined(row.high);
  const long double t = high + (Joined(row.low) + high * q);
  return t * PowerOfTwo(static_cast<int32_t>(n >> 5));  // (n - j)/32: n - j is a multiple of 32
}

// sin w into *s and cos w into *c.
[[gnu::always_inline]] inline void SinCosX(long double w, long double* s, long double* c) {
  using namespace elementary;
  if (!(fabsl(w) <= 1e6L)) {
    sincosl(w, s, c);
    return;
  }
  const SinCosConstants& k32 = kSinCosConstants;
  constexpr long double kHigh = 0xc90fdaa2p-35L;    // pi/32, 32 bits
  constexpr long double kMiddle = 0x2168c234p-67L;  // the next 32 bits
  int64_t n = 0;
  const long double k = Nearest(w * Joined(k32.inverse_step), &n);
  const long double r = ((w - k * kHigh) - k * kMiddle) - k * Joined(k32.step_low);  // |r| <= pi/64
  const SinCosRow& row = kSinCosRows[n & 63];
  const long double z = r * r;
  // sin r to r^9/9!, cos r - 1 to r^10/10!
  long double sp = Joined(k32.s9);
  sp = sp * z - Joined(k32.s7);
  sp = sp * z + Joined(k32.s5);
  sp = sp * z - Joined(k32.s3);
  const long double sr = r + r * (z * sp);
  long double cp = Joined(k32.c10);
  cp = cp * z + Joined(k32.c8);
  cp = cp * z - Joined(k32.c6);
  cp = cp * z + Joined(k32.c4);
  cp = cp * z - 1.0L / 2;
  const long double cm1 = z * cp;
  const long double sa = Joined(row.sine);
  const long double ca = Joined(row.cosine);
  *s = sa + (ca * sr + sa * cm1);
  *c = ca + (ca * cm1 - sa * sr);
}

}  // namespace quibrex
