#include "app/gap_settings.h"

namespace quibrex {

constinit thread_local long double ArcVoltage;
constinit thread_local QuenchRule Quench;

bool GapAtDefaults() {
  return ArcVoltage == 0 && Quench.kind == QuenchKind::kNever;
}

}  // namespace quibrex
