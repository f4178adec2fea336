// Running one command of the window.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace quibrex {

// Runs a command handler as the event loop does: clears the fault flags, runs it, and shows a
// CommandError (arithmetic fault, invalid field, file error) or an out-of-memory error in the
// error box, with a final period. The caller's own flags are kept, so a command nested in the
// optimiser's event processing leaves the outer one undisturbed. Returns false on failure.
bool RunCommand(void (*handler)());

// RunCommand for a handler that holds what it works on, such as a lambda with captures. The
// handler is called where it is, neither copied nor kept.
bool RunCommandCalling(const std::function<void()>& handler);

// The same for any handler other than a plain function, called where it is.
template <class Handler>
requires std::is_invocable_r_v<void, Handler&>
bool RunCommand(Handler&& handler) {
  return RunCommandCalling(std::ref(handler));
}

}  // namespace quibrex
