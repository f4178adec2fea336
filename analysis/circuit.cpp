// PLACEHOLDER so that the tree links; replaced by the network functions.
#include "analysis/circuit.h"

namespace quibrex {

long double Delta, TimeScale;
int32_t DenDegree;
long double Den[6];
long double PoleRe[7], PoleIm[7];
OutputChannel Outputs[5];
long double TimeAxis[kMaxSamples + 1];

void BuildCircuit() {}

}  // namespace quibrex
