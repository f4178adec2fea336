#include "app/drive_settings.h"

namespace quibrex {

constinit thread_local DriveSettings Drive;

bool DriveSettings::AtDefaults() const {
  return kind == DriveKind::kNone && bus_voltage == 0 && on_time == 0 && lead_time == 0 &&
         !limited && limit_mode == LimitMode::kStop;
}

}  // namespace quibrex
