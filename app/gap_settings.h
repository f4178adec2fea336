// The spark gap's two settings: the arc's drop while the gap conducts and the rule by which it
// goes out. At their defaults (no drop, never out) the gap is the closed switch of the plain
// model and nothing of the analysis changes.
#pragma once

#include <cstdint>

namespace quibrex {

enum class QuenchKind : uint8_t {
  kNever,  // the gap never goes out by this setting
  kNotch,  // out at the zero of IL1 that ends the Notch-th notch
  kAfter,  // out at the first zero of IL1 at or after After (s)
};

struct QuenchRule {
  QuenchKind kind = QuenchKind::kNever;
  int32_t notch = 0;      // 1.. for kNotch
  long double after = 0;  // s, for kAfter
};

extern constinit thread_local long double
    ArcVoltage;  // V, 0 or above: the drop ArcVoltage*sign(IL1) in the primary
extern constinit thread_local QuenchRule Quench;

// Whether both settings stand at their defaults: ArcVoltage 0 and Quench never.
bool GapAtDefaults();

}  // namespace quibrex
