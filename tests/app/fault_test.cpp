// The fault mechanism: flags abandon a command, the error box reads the fault's message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/command.h"
#include "app/fpu.h"
#include "app/log.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

volatile long double zero = 0.0L;
volatile long double huge_value = 1e4000L;

using FaultTest = HeadlessTest;

struct FaultCase {
  const char* name;
  void (*command)();
  const char* message;
};

// Each command logs a line, then faults, then would log a second line.
const FaultCase kFaults[] = {
    {"invalid",
     [] {
       Log("before");
       const long double q = sqrtl(-1.0L - zero);
       Log(std::to_string(static_cast<double>(checked(q))));
     },
     "Invalid floating point operation."},
    {"division",
     [] {
       Log("before");
       Log(std::to_string(static_cast<double>(1.0L / zero)));
     },
     "Floating point division by zero."},
    {"overflow",
     [] {
       Log("before");
       const long double v = checked(huge_value * huge_value);
       Log(std::to_string(static_cast<double>(v)));
     },
     "Floating point overflow."},
};

TEST_F(FaultTest, EachFaultAbandonsTheCommandAndReportsOnce) {
  for (const FaultCase& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    platform.errors.clear();
    const size_t lines = platform.log.size();
    EXPECT_FALSE(RunCommand(fault.command));
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_EQ(platform.errors[0], fault.message);
    ASSERT_EQ(platform.log.size(), lines + 1) << "what was logged before the fault stays";
    EXPECT_EQ(platform.log.back(), "before");
  }
}

TEST_F(FaultTest, UnderflowAndInexactStaySilent) {
  EXPECT_TRUE(RunCommand([] {
    volatile long double tiny = 1e-4930L;
    Log(std::to_string(static_cast<double>(checked(tiny * tiny / 3.0L))));
  }));
  EXPECT_TRUE(platform.errors.empty());
}

TEST_F(FaultTest, TheNextCommandStartsClean) {
  RunCommand([] { Log(std::to_string(static_cast<double>(1.0L / zero))); });
  EXPECT_TRUE(RunCommand([] { Log("after"); }));
  EXPECT_EQ(platform.log.back(), "after");
}

TEST_F(FaultTest, ANestedCommandLeavesTheOuterFlagsAsTheyWere) {
  EXPECT_TRUE(RunCommand([] {
    RunCommand([] { Log(std::to_string(static_cast<double>(1.0L / zero))); });
    Log("outer goes on");
  }));
  EXPECT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(platform.log.back(), "outer goes on");
}

TEST_F(FaultTest, CommandErrorsKeepTheirFinalPeriod) {
  RunCommand([] { throw CommandError("\"x\" is not a valid number for Intial tol."); });
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(platform.errors[0], "\"x\" is not a valid number for Intial tol.");
}

TEST_F(FaultTest, LogSplitsACrLfPairIntoTwoLines) {
  RunCommand([] { Log("first\r\n     second"); });
  ASSERT_GE(platform.log.size(), 2u);
  EXPECT_EQ(platform.log[platform.log.size() - 2], "first");
  EXPECT_EQ(platform.log.back(), "     second");
}

// A handler that holds what it works on runs under the same rules as a plain function, called
// where it is: what it leaves in itself is the caller's, and its fault is reported once.
TEST_F(FaultTest, AHandlerWithCapturesRunsInPlaceUnderTheSameRules) {
  struct Counted {
    int calls = 0;
    long double last = 0;
    Counted() = default;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    void operator()() {
      ++calls;
      last = checked(2.0L / (1.0L + zero));
      Log("counted");
    }
  } counted;
  EXPECT_TRUE(RunCommand(counted));
  EXPECT_EQ(counted.calls, 1);
  EXPECT_EQ(static_cast<double>(counted.last), 2.0);
  EXPECT_EQ(platform.log.back(), "counted");

  std::string seen;
  const size_t lines = platform.log.size();
  EXPECT_FALSE(RunCommand([&seen] {
    seen = "ran";
    Log(std::to_string(static_cast<double>(1.0L / zero)));
  }));
  EXPECT_EQ(seen, "ran");
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(platform.errors[0], "Floating point division by zero.");
  EXPECT_EQ(platform.log.size(), lines) << "nothing logged after the fault";
}

}  // namespace
}  // namespace quibrex
