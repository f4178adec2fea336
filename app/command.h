// Running one command of the window.
#pragma once

namespace quibrex {

// Runs a command handler as the event loop does: clears the fault flags, runs it, and shows a
// CommandError (arithmetic fault, invalid field, file error) or an out-of-memory error in the
// error box, with a final period. The caller's own flags are kept, so a command nested in the
// optimiser's event processing leaves the outer one undisturbed. Returns false on failure.
bool RunCommand(void (*handler)());

}  // namespace quibrex
