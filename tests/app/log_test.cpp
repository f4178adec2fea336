// The message log's own rule: Log checks the fault flags itself, so a fault pending from an
// earlier step abandons the command before its line is shown, with the fault's message. What
// the lines look like in the window, and that the headless log shows the same, is checked on
// the program's window (tests/gui/log_test.cpp).
#include "app/log.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/controls.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using LogTest = HeadlessTest;

// The flags the command raises between its two Log calls.
int pending_flags = 0;

void LogAroundPendingFlags() {
  Log("before");
  std::feraiseexcept(pending_flags);
  Log("after");
}

TEST_F(LogTest, APendingFaultAbandonsTheCommandBeforeTheLineIsShown) {
  struct Case {
    const char* name;
    int flags;
    const char* error;  // "" when the line is shown
  };
  const Case cases[] = {
      {"invalid", FE_INVALID, "Invalid floating point operation."},
      {"division", FE_DIVBYZERO, "Floating point division by zero."},
      {"overflow", FE_OVERFLOW | FE_INEXACT, "Floating point overflow."},
      // With several pending, the message is the one of the highest precedence.
      {"invalid and overflow", FE_INVALID | FE_OVERFLOW, "Invalid floating point operation."},
      {"invalid and division", FE_DIVBYZERO | FE_INVALID, "Invalid floating point operation."},
      {"division and overflow", FE_OVERFLOW | FE_DIVBYZERO, "Floating point division by zero."},
      // Underflow and inexact are no faults: the line is shown.
      {"underflow", FE_UNDERFLOW | FE_INEXACT, ""},
      {"inexact", FE_INEXACT, ""},
      {"none", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.log.resize(kInitialLog.size());
    platform.errors.clear();
    pending_flags = c.flags;
    const bool shown = *c.error == '\0';
    EXPECT_EQ(RunCommand(&LogAroundPendingFlags), shown);
    if (shown) {
      EXPECT_TRUE(platform.errors.empty());
      EXPECT_EQ(platform.NewLogLines(), (std::vector<std::string>{"before", "after"}));
    } else {
      EXPECT_EQ(platform.errors, std::vector<std::string>{c.error});
      EXPECT_EQ(platform.NewLogLines(), std::vector<std::string>{"before"});
    }
  }
}

}  // namespace
}  // namespace quibrex
