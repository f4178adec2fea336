#include "app/platform.h"

#include <cassert>

namespace quibrex {

namespace {
Platform* current = nullptr;
}

Platform& ThePlatform() {
  assert(current != nullptr && "SetPlatform must run before any command");
  return *current;
}

void SetPlatform(Platform* platform) { current = platform; }

}  // namespace quibrex
