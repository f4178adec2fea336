#include "app/gap_settings.h"

namespace quibrex {

long double ArcVoltage;
QuenchRule Quench;

bool GapAtDefaults() {
  return ArcVoltage == 0 && Quench.kind == QuenchKind::kNever;
}

}  // namespace quibrex
