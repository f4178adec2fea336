// PLACEHOLDER so that the tree links; replaced by the design dialog and the optimiser.
#include "design/ideal_design.h"
#include "design/optimizer.h"

namespace quibrex {
void BdesignClick() {}
void BapplyClick() {}
long double NextRandom() { return 0; }
void BoptimizeClick() {}
void BstopClick() {}
}  // namespace quibrex
