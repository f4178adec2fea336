// The driven coil's settings: a solid-state bridge that drives the primary with the DC bus,
// reversing at each zero of the primary current (less a lead), for an interrupter's on-time,
// with an over-current limit; after the burst its diodes return the tank's energy to the bus.
// At their defaults (no drive) nothing of the analysis changes.
#pragma once

#include <cstdint>

namespace quibrex {

enum class DriveKind : uint8_t {
  kNone,  // no bridge: the plain circuit (or the spark gap)
  kFull,  // a full bridge: +-BusVoltage across the primary
  kHalf,  // a half bridge: +-BusVoltage/2
};

enum class LimitMode : uint8_t {
  kStop,  // the burst ends at the end of the half-cycle in which |IL1| reached the limit
  kSkip,  // a half-cycle that reached it is followed by one with the bridge off, then resumes
};

// What the bridge is and how it is switched: the parameters of a driven computation.
struct DriveSettings {
  DriveKind kind = DriveKind::kNone;
  long double bus_voltage = 0;    // V, 0 or above
  long double on_time = 0;        // s: the burst ends at the first switching at or after it
  long double lead_time = 0;      // s: each reversal this long before the zero it answers
  bool limited = false;           // an over-current limit is set
  long double current_limit = 0;  // A, above 0 when limited
  LimitMode limit_mode = LimitMode::kStop;

  // The voltage the bridge puts across the primary while it drives: BusVoltage, or half of it.
  long double DriveVoltage() const {
    return kind == DriveKind::kHalf ? bus_voltage / 2 : bus_voltage;
  }
  // Whether every setting stands at its default.
  bool AtDefaults() const;
};

// The settings the thread's fields hold, as the design's other settings are.
extern constinit thread_local DriveSettings Drive;

}  // namespace quibrex
