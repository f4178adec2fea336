#include "app/fpu.h"

#include <cfenv>

namespace quibrex {

void ClearFpu() { std::feclearexcept(FE_ALL_EXCEPT); }

void CheckFpu() {
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (raised == 0) return;
  if (raised & FE_INVALID) throw CommandError("Invalid floating point operation");
  if (raised & FE_DIVBYZERO) throw CommandError("Floating point division by zero");
  throw CommandError("Floating point overflow");
}

FpuFlagsKept::FpuFlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }

FpuFlagsKept::~FpuFlagsKept() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetexceptflag(&saved_, FE_ALL_EXCEPT);
}

}  // namespace quibrex
