// PLACEHOLDER so that the tree links; replaced by the time response.
#include "analysis/time_response.h"

namespace quibrex {

long double EvalOutput(int32_t, long double) { return 0; }

}  // namespace quibrex
