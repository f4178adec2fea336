// The event points of the long-running commands, the search and the fit: the progress into the
// window's title, then the window handles its pending events, at least every kEventInterval.
#pragma once

#include <cstdint>

#include "app/fpu.h"
#include "app/platform.h"

namespace quibrex {

// The longest a search or a fit goes without handling pending events, in milliseconds.
inline constexpr int64_t kEventInterval = 100;

// Whether kEventInterval has passed on the platform's clock since the event point at `last`.
// The clock is read without saving the floating-point flags: the search asks at every trial.
inline bool EventsDue(int64_t last) {
  return ThePlatform().MonotonicMs() - last >= kEventInterval;
}

// EventsDue with the floating-point flags kept, for a caller in the middle of its arithmetic.
inline bool EventsDueKeepingFlags(int64_t last) {
  FpuFlagsKept kept;
  return EventsDue(last);
}

// An event point: show(platform) puts the progress into the title, then the window handles its
// pending events; returns the clock's reading after them, the time of this point. The
// floating-point flags stay as they were.
template <class ShowProgress>
int64_t EventPoint(ShowProgress show) {
  FpuFlagsKept kept;
  Platform& platform = ThePlatform();
  show(platform);
  platform.ProcessPendingEvents();
  return platform.MonotonicMs();
}

// Puts the window's own title back when a search or a fit ends, also by a fault, and with
// stop_too disables Stop as well.
class ProgressShown {
 public:
  explicit ProgressShown(bool stop_too = false) : stop_too_(stop_too) {}
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;
  ~ProgressShown() {
    FpuFlagsKept kept;
    ThePlatform().EndSearchProgress();
    if (stop_too_) ThePlatform().SetButtonEnabled(Button::Bstop, false);
  }

 private:
  bool stop_too_;
};

}  // namespace quibrex
