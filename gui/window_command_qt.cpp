#include "gui/window_command_qt.h"

#include "app/command.h"
#include "results/plot.h"

namespace quibrex {

namespace {

int running_commands = 0;

// Counts one running command for its lifetime.
class RunningCommand {
 public:
  RunningCommand() { ++running_commands; }
  ~RunningCommand() { --running_commands; }
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;
};

}  // namespace

void RunWindowCommand(const std::function<void()>& handler) {
  const RunningCommand running;
  ResumeRepaints();
  RunCommand(handler);
}

int RunningCommands() {
  return running_commands;
}

}  // namespace quibrex
