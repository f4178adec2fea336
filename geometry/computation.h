// How a computation of the geometry layer ends other than with its result: it failed on a valid
// description, or its caller abandoned it.
#pragma once

#include <atomic>
#include <exception>

#include "app/input_error.h"

namespace quibrex::geometry {

// A computation that failed on a valid description: a search that cannot reach its target, a
// series or a refinement that reached its bound without converging. Its text names what failed.
// An InputError still, so that a caller that shows wrong inputs shows it alike; the batch
// program exits with its status for a failed computation (1), the fields as they were.
class ComputationFailed : public InputError {
 public:
  using InputError::InputError;
};

// The flag a caller sets to abandon a computation running on another thread; the computation
// reads it between its stages and throws Cancelled once it is set.
using CancelFlag = std::atomic<bool>;

// A computation abandoned by its caller: no result and nothing to show.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the computation was abandoned"; }
};

// Throws Cancelled when cancel is given and set.
inline void CheckCancel(const CancelFlag* cancel) {
  if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) throw Cancelled();
}

}  // namespace quibrex::geometry
