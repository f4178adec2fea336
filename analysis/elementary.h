// Exponential, sine and cosine in extended precision for the time response, where libm's
// general-purpose routines would dominate the cost of an evaluation. The argument is reduced by
// a Cody-Waite split of ln2/32 or pi/32, a table supplies the function at the nearest multiple,
// and short Taylor polynomials, truncated below a rounding unit, cover the rest; results are
// within about one unit in the last place. Outside the ranges handled here, and for arguments
// that are not finite, the libm routines run instead, so overflow and invalid operations raise
// their flags as libm raises them.
#pragma once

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
inline long double ExpX(long double x) {
  using namespace elementary;
  if (!(fabsl(x) <= 11000)) return expl(x);
  constexpr long double k32OverLn2 = 0xb8aa3b295c17f0bcp-58L;
  constexpr long double kHigh = 0xb17217f7p-37L;          // ln2/32, 32 bits: k*kHigh exact
  constexpr long double kLow = 0xd1cf79abc9e3b398p-101L;  // the next 64 bits
  int64_t n = 0;
  const long double k = Nearest(x * k32OverLn2, &n);
  const long double r = (x - k * kHigh) - k * kLow;  // |r| <= ln2/64
  const int64_t j = n & 31;
  // e^r - 1 to r^7/7!; the r^8 term stays below a tenth of a rounding unit for |r| <= ln2/64
  long double p = 1.0L / 5040;
  p = p * r + 1.0L / 720;
  p = p * r + 1.0L / 120;
  p = p * r + 1.0L / 24;
  p = p * r + 1.0L / 6;
  p = p * r + 1.0L / 2;
  const long double q = r + (r * r) * p;
  const long double t = kExp2High[j] + (kExp2Low[j] + kExp2High[j] * q);
  return t * PowerOfTwo(static_cast<int32_t>(n >> 5));  // (n - j)/32: n - j is a multiple of 32
}

// sin w into *s and cos w into *c.
inline void SinCosX(long double w, long double* s, long double* c) {
  using namespace elementary;
  if (!(fabsl(w) <= 1e6L)) {
    sincosl(w, s, c);
    return;
  }
  constexpr long double k32OverPi = 0xa2f9836e4e44152ap-60L;
  constexpr long double kHigh = 0xc90fdaa2p-35L;          // pi/32, 32 bits
  constexpr long double kMiddle = 0x2168c234p-67L;        // the next 32 bits
  constexpr long double kLow = 0xc4c6628b80dc1cd1p-131L;  // the next 64 bits
  int64_t n = 0;
  const long double k = Nearest(w * k32OverPi, &n);
  const long double r = ((w - k * kHigh) - k * kMiddle) - k * kLow;  // |r| <= pi/64
  const int64_t j = n & 63;
  const long double z = r * r;
  // sin r to r^9/9!, cos r - 1 to r^10/10!
  long double sp = 1.0L / 362880;
  sp = sp * z - 1.0L / 5040;
  sp = sp * z + 1.0L / 120;
  sp = sp * z - 1.0L / 6;
  const long double sr = r + r * (z * sp);
  long double cp = -1.0L / 3628800;
  cp = cp * z + 1.0L / 40320;
  cp = cp * z - 1.0L / 720;
  cp = cp * z + 1.0L / 24;
  cp = cp * z - 1.0L / 2;
  const long double cm1 = z * cp;
  const long double sa = kSinTable[j];
  const long double ca = kCosTable[j];
  *s = sa + (ca * sr + sa * cm1);
  *c = ca + (ca * cm1 - sa * sr);
}

}  // namespace quibrex
