// The random-search optimiser.
#pragma once

namespace quibrex {

// Uniform random number in [0, 1) from a 32-bit linear congruential generator whose state is 0
// at program start: state = state * 134775813 + 1, result state * 2^-32.
long double NextRandom();

// "Optimize": shrinking random search over the selected elements under the chosen criterion.
void BoptimizeClick();

// "Stop": ends the running search after its current trial.
void BstopClick();

}  // namespace quibrex
