#include "app/command.h"

#include <new>
#include <string>

#include "app/fpu.h"
#include "app/platform.h"

namespace quibrex {

namespace {

void Report(std::string message) {
  if (message.empty() || message.back() != '.') message += '.';
  ThePlatform().ReportError(message);
}

}  // namespace

bool RunCommand(void (*handler)()) {
  FpuFlagsKept outer;
  ClearFpu();
  try {
    handler();
    return true;
  } catch (const CommandError& error) {
    Report(error.what());
  } catch (const std::bad_alloc&) {
    Report("Out of memory");
  }
  return false;
}

}  // namespace quibrex
