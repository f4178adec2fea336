// The fixture of the tests that run the core on a window-less platform: each test gets a fresh
// HeadlessPlatform, as start-up leaves the main window, installed for its whole run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/headless_platform.h"
#include "app/platform.h"

namespace quibrex {

class HeadlessTest : public ::testing::Test {
 protected:
  // Installs the test's platform; a fixture that adds to SetUp calls this first.
  void SetUp() override { SetPlatform(&platform); }
  // Uninstalls it, so that a later test cannot reach a destroyed platform; a fixture that adds
  // to TearDown calls this last.
  void TearDown() override { SetPlatform(nullptr); }

  // Puts text into a field as the user would type it, and reads a field back.
  void Set(Edit edit, const std::string& text) { platform.edits[static_cast<int>(edit)] = text; }
  const std::string& Field(Edit edit) const { return platform.edits[static_cast<int>(edit)]; }

  HeadlessPlatform platform;
};

// The fixture of the tests that watch time pass on the platform's clock, one reading at a time.
class SteppedClockTest : public HeadlessTest {
 protected:
  // A clock whose every reading is step(i) ms after the one before: the i-th reading (from 0)
  // says now, and now moves on by step(i).
  void DriveClock(int64_t (*step)(int64_t)) {
    now = 0;
    readings = 0;
    platform.clock = [this, step] {
      last_reading = now;
      now += step(readings++);
      return last_reading;
    };
  }

  int64_t now = 0;
  int64_t readings = 0;
  int64_t last_reading = 0;  // what the clock said last: at an event point, when it was decided
};

}  // namespace quibrex
