// The fixture of the fit's tests on a synthetic capture: the headless window with its drawing
// not recorded, and no measured trace left loaded after each test.
#pragma once

#include "results/measured_trace.h"
#include "support/headless_fixture.h"

namespace quibrex {

class MeasuredTraceTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    platform.canvas.recording = false;
  }
  void TearDown() override {
    RemoveMeasuredTrace();
    HeadlessTest::TearDown();
  }
};

}  // namespace quibrex
