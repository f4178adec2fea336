// The exponential, sine and cosine and the evaluation of one output as they stood before the
// integer part of the reduced argument came without a rounding-mode switch and the poles'
// factors were shared between the outputs. Kept word for word, to prove that the routines now
// in use give the same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "analysis/circuit.h"
#include "analysis/elementary.h"

namespace quibrex::former {

inline long double Nearest(long double v) {
  constexpr long double kShift = 0x1.8p63L;
  return (v + kShift) - kShift;
}

inline long double PowerOfTwo(int32_t k) {
  const uint64_t mantissa = 0x8000000000000000ULL;
  const uint16_t exponent = static_cast<uint16_t>(16383 + k);
  long double value = 0;
  std::memcpy(&value, &mantissa, sizeof mantissa);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &exponent, sizeof exponent);
  return value;
}

inline long double ExpX(long double x) {
  using namespace elementary;
  if (!(fabsl(x) <= 11000)) return expl(x);
  constexpr long double k32OverLn2 = 0xb8aa3b295c17f0bcp-58L;
  constexpr long double kHigh = 0xb17217f7p-37L;
  constexpr long double kLow = 0xd1cf79abc9e3b398p-101L;
  const long double k = Nearest(x * k32OverLn2);
  const long double r = (x - k * kHigh) - k * kLow;
  const int64_t n = static_cast<int64_t>(k);
  const int64_t j = n & 31;
  long double p = 1.0L / 5040;
  p = p * r + 1.0L / 720;
  p = p * r + 1.0L / 120;
  p = p * r + 1.0L / 24;
  p = p * r + 1.0L / 6;
  p = p * r + 1.0L / 2;
  const long double q = r + (r * r) * p;
  const long double t = kExp2High[j] + (kExp2Low[j] + kExp2High[j] * q);
  return t * PowerOfTwo(static_cast<int32_t>((n - j) / 32));
}

inline void SinCosX(long double w, long double* s, long double* c) {
  using namespace elementary;
  if (!(fabsl(w) <= 1e6L)) {
    sincosl(w, s, c);
    return;
  }
  constexpr long double k32OverPi = 0xa2f9836e4e44152ap-60L;
  constexpr long double kHigh = 0xc90fdaa2p-35L;
  constexpr long double kMiddle = 0x2168c234p-67L;
  constexpr long double kLow = 0xc4c6628b80dc1cd1p-131L;
  const long double k = Nearest(w * k32OverPi);
  const long double r = ((w - k * kHigh) - k * kMiddle) - k * kLow;
  const int64_t j = static_cast<int64_t>(k) & 63;
  const long double z = r * r;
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

inline long double EvalOutput(int32_t i, long double t) {
  constexpr long double kExponentCutOff = -88.0L;
  const OutputChannel& out = Outputs[i];
  const long double tau = t * TimeScale;
  long double sum = 0;
  for (int32_t j = 1; j <= DenDegree; ++j) {
    const long double x = PoleRe[j] * tau;
    long double f = 1;
    for (int32_t k = 1; k <= out.Order[j] - 1; ++k) f = f * tau / k;
    switch (out.TermKind[j]) {
      case TermKind::RealPole: {
        const long double e = x > kExponentCutOff ? ExpX(x) : 0.0L;
        sum = sum + (f * e) * out.ResRe[j];
        break;
      }
      case TermKind::ComplexPole: {
        const long double e = x > kExponentCutOff ? ExpX(x) : 0.0L;
        long double sine, cosine;
        SinCosX(PoleIm[j] * tau, &sine, &cosine);
        sum = sum + (cosine * out.ResRe[j] - sine * out.ResIm[j]) * ((2 * f) * e);
        break;
      }
      default:
        break;
    }
  }
  return sum;
}

// Whether a and b are the same extended value to the bit: sign, exponent and significand.
inline bool SameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

}  // namespace quibrex::former
