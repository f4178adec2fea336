// Arithmetic that can be replayed with the flags read after every operation.
//
// The analysis reads the floating-point flags only where a result is stored or shown. When a
// stretch of computation has raised a flag, it is run again from the same inputs with
// kChecked set: each operation is then followed by a flag test, so the command ends with the
// message of the first fault, as a trapping unit would end it. Both variants perform the same
// operations in the same order and give the same values.
#pragma once

#include <cfenv>
#include <cmath>

#include "analysis/gj.h"
#include "app/fpu.h"

namespace quibrex {

// v, after reading the flags when kChecked is set.
template <bool kChecked>
inline long double Op(long double v) {
  if constexpr (kChecked) {
    return checked(v);
  } else {
    return v;
  }
}

// (ar + j ai)(br + j bi) as CMult forms it; the imaginary part into im.
template <bool kChecked>
inline long double Product(long double ar, long double ai, long double br, long double bi,
                           long double& im) {
  if constexpr (kChecked) {
    im = Op<true>(Op<true>(ar * bi) + Op<true>(ai * br));
    return Op<true>(Op<true>(ar * br) - Op<true>(ai * bi));
  } else {
    const long double re = CMult(ar, ai, br, bi);
    im = ImResult;
    return re;
  }
}

// (ar + j ai)/(br + j bi) as CDiv forms it; the imaginary part into im.
template <bool kChecked>
inline long double Quotient(long double ar, long double ai, long double br, long double bi,
                            long double& im) {
  if constexpr (kChecked) {
    const long double d = Op<true>(Op<true>(br * br) + Op<true>(bi * bi));
    long double product_im;
    const long double product_re = Product<true>(ar, ai, br, -bi, product_im);
    im = Op<true>(product_im / d);
    return Op<true>(product_re / d);
  } else {
    const long double re = CDiv(ar, ai, br, bi);
    im = ImResult;
    return re;
  }
}

// True when an invalid operation, a division by zero or an overflow has been flagged.
inline bool FaultFlagged() {
  return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
}

// Ends the command with the first fault of a computation that has raised a flag, the flags
// having been clear before it: clears them and replays the computation operation by operation.
template <class Replay>
[[noreturn]] void EndWithFirstFault(Replay replay) {
  ClearFpu();
  replay();
  CheckFpu();
  throw CommandError("Invalid floating point operation");  // a replay that faults never ends here
}

}  // namespace quibrex

namespace quibrex {

// A value in a formula that can be replayed: every operation on it is followed by Op<kChecked>.
template <bool kChecked>
struct Traced {
  long double v;
};

template <bool K>
inline Traced<K> operator+(Traced<K> a, Traced<K> b) {
  return {Op<K>(a.v + b.v)};
}
template <bool K>
inline Traced<K> operator-(Traced<K> a, Traced<K> b) {
  return {Op<K>(a.v - b.v)};
}
template <bool K>
inline Traced<K> operator*(Traced<K> a, Traced<K> b) {
  return {Op<K>(a.v * b.v)};
}
template <bool K>
inline Traced<K> operator/(Traced<K> a, Traced<K> b) {
  return {Op<K>(a.v / b.v)};
}
template <bool K>
inline Traced<K> operator-(Traced<K> a) {
  return {-a.v};
}
template <bool K>
inline Traced<K> Sqrt(Traced<K> a) {
  return {Op<K>(sqrtl(a.v))};
}
template <bool K>
inline Traced<K> Log(Traced<K> a) {
  return {Op<K>(logl(a.v))};
}
template <bool K>
inline Traced<K> Exp(Traced<K> a) {
  return {Op<K>(expl(a.v))};
}

// Evaluates formula(wrap), where wrap turns a long double into a Traced value, with plain
// arithmetic; when that raised a fault flag (the flags being clear before), the formula runs
// again traced and the command ends at its first faulting operation. Otherwise the value.
template <class Formula>
inline long double Evaluated(Formula formula) {
  const long double value = formula([](long double x) { return Traced<false>{x}; }).v;
  if (FaultFlagged()) {
    EndWithFirstFault([&] { formula([](long double x) { return Traced<true>{x}; }); });
  }
  return value;
}

}  // namespace quibrex
