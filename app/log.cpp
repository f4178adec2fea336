#include "app/log.h"

#include "app/fpu.h"
#include "app/platform.h"

namespace quibrex {

void Log(const std::string& text) {
  CheckFpu();
  ThePlatform().AppendLog(text);
}

}  // namespace quibrex
