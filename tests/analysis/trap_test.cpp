// The fault messages of whole builds against a floating-point unit that traps: for circuits
// with extreme element values, the build runs once as a command (flags read where results are
// stored or shown) and once in a child process with the x87 traps enabled, where the first
// faulting instruction ends the process with its signal code. Both must name the same fault.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstring>
#include <random>
#include <string>

#include "analysis/circuit.h"
#include "app/command.h"
#include "app/fpu.h"
#include "app/parameters.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

// Exit codes of the trapping child.
constexpr int kCompleted = 0, kOverflow = 10, kInvalid = 11, kDivision = 12, kCommandError = 13;

void OnTrap(int, siginfo_t* info, void*) {
  switch (info->si_code) {
    case FPE_FLTOVF:
      _exit(kOverflow);
    case FPE_FLTINV:
      _exit(kInvalid);
    case FPE_FLTDIV:
      _exit(kDivision);
    default:
      _exit(99);
  }
}

// The build in a child with invalid, division-by-zero and overflow trapping.
int TrappedBuild() {
  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction action {};
    action.sa_sigaction = OnTrap;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGFPE, &action, nullptr);
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    try {
      BuildCircuit();
    } catch (const CommandError&) {
      _exit(kCommandError);
    }
    _exit(kCompleted);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Extreme {
  const char* name;
  long double c1, l1, r1, c2, l2, r2, k12;
};

const Extreme kExtremes[] = {
    {"R1 = 1e3000", 1e-9L, 1e-3L, 1e3000L, 1e-11L, 0.1L, 0, 0.6L},
    {"R1 = 1e4000", 1e-9L, 1e-3L, 1e4000L, 1e-11L, 0.1L, 0, 0.6L},
    {"R1 = 1e4900", 1e-9L, 1e-3L, 1e4900L, 1e-11L, 0.1L, 0, 0.6L},
    {"R2 = 1e2000", 1e-9L, 1e-3L, 0, 1e-11L, 0.1L, 1e2000L, 0.6L},
    {"R1 = R2 = 1e1000", 1e-9L, 1e-3L, 1e1000L, 1e-11L, 0.1L, 1e1000L, 0.6L},
    {"R1 = 1e20", 1e-9L, 1e-3L, 1e20L, 1e-11L, 0.1L, 0, 0.6L},
    {"R1 = -1e4000", 1e-9L, 1e-3L, -1e4000L, 1e-11L, 0.1L, 0, 0.6L},
    {"C1 = 1e-4000", 1e-4000L, 1e-3L, 0, 1e-11L, 0.1L, 0, 0.6L},
    {"C1 = 1e4000", 1e4000L, 1e-3L, 0, 1e-11L, 0.1L, 0, 0.6L},
    {"L1 = 1e-4900", 1e-9L, 1e-4900L, 0, 1e-11L, 0.1L, 0, 0.6L},
    {"C1 = 0", 0, 1e-3L, 0, 1e-11L, 0.1L, 0, 0.6L},
    {"k12 = 2", 1e-9L, 1e-3L, 0, 1e-11L, 0.1L, 0, 2},
    {"k12 = 1", 1e-9L, 1e-3L, 0, 1e-11L, 0.1L, 0, 1},
    {"k12 = 0.9999999999", 1e-9L, 1e-3L, 0, 1e-11L, 0.1L, 0, 0.9999999999L},
    {"C1 = 1e-2000, C2 = 1e2000", 1e-2000L, 1e-3L, 1, 1e2000L, 0.1L, 1, 0.6L},
    {"C1 = 1e-4930", 1e-4930L, 1e-3L, 0, 1e-11L, 0.1L, 0, 0.6L},
};

// Runs e both ways and compares the outcomes.
void ExpectSameFault(HeadlessPlatform& platform, const Extreme& e) {
  C1 = e.c1, L1 = e.l1, R1 = e.r1, C2 = e.c2, L2 = e.l2, R2 = e.r2, K12 = e.k12;
  Vc10 = 1, RFactor = 1000;
  ListTerms = false;
  platform.errors.clear();
  platform.log.clear();
  const bool completed = RunCommand(BuildCircuit);
  const int trapped = TrappedBuild();
  std::string expected;
  switch (trapped) {
    case kCompleted:
      EXPECT_TRUE(completed) << (platform.errors.empty() ? "" : platform.errors[0]);
      return;
    case kOverflow:
      expected = "Floating point overflow.";
      break;
    case kInvalid:
      expected = "Invalid floating point operation.";
      break;
    case kDivision:
      expected = "Floating point division by zero.";
      break;
    case kCommandError:
      // The expansion's own failures; the command names them too.
      ASSERT_EQ(platform.errors.size(), 1u);
      EXPECT_TRUE(platform.errors[0] == "Singular system of equations." ||
                  platform.errors[0] == "Please use another interpolation radius.")
          << platform.errors[0];
      return;
    default:
      FAIL() << "child ended with " << trapped;
  }
  EXPECT_FALSE(completed);
  EXPECT_EQ(platform.errors, std::vector<std::string>{expected});
}

using TrapTest = HeadlessTest;

TEST_F(TrapTest, TheCommandReportsTheFaultATrappingUnitMeetsFirst) {
  for (const Extreme& e : kExtremes) {
    SCOPED_TRACE(e.name);
    ExpectSameFault(platform, e);
  }
}

TEST_F(TrapTest, RandomExtremeCircuits) {
  std::mt19937_64 random(99);
  std::uniform_int_distribution<int> element(0, 6), decades(-4900, 4900), sign(0, 5);
  for (int trial = 0; trial < 300; ++trial) {
    long double v[7] = {1e-9L, 1e-3L, 10, 1e-11L, 0.1L, 300, 0.6L};
    for (int changes = 1 + trial % 2; changes > 0; --changes) {
      const int k = element(random);
      v[k] = (sign(random) == 0 ? -1 : 1) * powl(10, decades(random) / (k == 6 ? 1000 : 1));
    }
    const Extreme e{"random", v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    SCOPED_TRACE(testing::Message()
                 << "trial " << trial << ": C1 " << v[0] << " L1 " << v[1] << " R1 " << v[2]
                 << " C2 " << v[3] << " L2 " << v[4] << " R2 " << v[5] << " k12 " << v[6]);
    ExpectSameFault(platform, e);
  }
}

}  // namespace
}  // namespace quibrex
