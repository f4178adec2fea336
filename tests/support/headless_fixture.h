// The fixture of the tests that run the core on a window-less platform: each test gets a fresh
// HeadlessPlatform, as start-up leaves the main window, installed for its whole run.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace quibrex
