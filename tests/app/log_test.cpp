// The message log: lines are appended in order after the initial text, an empty text is an
// empty separator line, and number texts go in unchanged.
#include "app/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command.h"
#include "app/number_text.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using LogTest = HeadlessTest;

TEST_F(LogTest, AppendsLinesInOrderAfterTheInitialText) {
  ASSERT_TRUE(RunCommand([] {
    Log("");
    Log("a");
    Log("b");
  }));
  EXPECT_EQ(platform.NewLogLines(), (std::vector<std::string>{"", "a", "b"}));
  EXPECT_EQ(platform.log.back(), "b");
}

TEST_F(LogTest, CarriesNumberTextsUnchanged) {
  ASSERT_TRUE(RunCommand([] {
    Log("Points reduced to " + IntText(10000));
    Log("  VC1:" + RealText(-0.5L, 12, 8) + RealText(8e-6L, 12, -1));
  }));
  EXPECT_EQ(platform.NewLogLines(), (std::vector<std::string>{"Points reduced to 10000",
                                                              "  VC1: -0.50000000 8.000E-0006"}));
}

}  // namespace
}  // namespace quibrex
