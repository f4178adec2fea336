// The four expansions sharing one matrix give what four expansions one by one give: the same
// terms to the bit, the same log lines, and the same first fault or failure, on random and
// extreme circuits and on poles and numerators set up to fault in chosen places, where a unit
// that traps meets the same fault first. And the solver's further right-hand sides solved by
// the eliminations of the first, against a solve of all at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/expansion.h"
#include "analysis/gj.h"
#include "app/command.h"
#include "app/fpu.h"
#include "app/parameters.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

bool SameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

class SolveAgainTest : public HeadlessTest {
 protected:
  void TearDown() override {
    GJRelease();
    HeadlessTest::TearDown();
  }
};

TEST_F(SolveAgainTest, AFurtherRightHandSideGetsTheBitsOfASolveOfBothAtOnce) {
  std::mt19937_64 random(41);
  std::uniform_real_distribution<long double> entry(-4, 4);
  std::uniform_int_distribution<int> size(1, 6);
  int exchanged = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const int n = size(random);
    const int m = 4;
    // Small diagonals now and then, so that the pivot search exchanges rows.
    std::vector<std::complex<long double>> a(n * (n + m));
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n + m; ++c) {
        a[r * (n + m) + c] = {entry(random), entry(random)};
        if (c == r && trial % 3 == 0) a[r * (n + m) + c] *= 1e-3L;
      }
    }
    const auto hold = [&](int columns) {
      GJInit(n, columns);
      GJTol = 1e-9L;
      for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n + columns; ++c) {
          GJRe[r][c] = a[(r - 1) * (n + m) + c - 1].real();
          GJIm[r][c] = a[(r - 1) * (n + m) + c - 1].imag();
        }
      }
    };
    hold(m);
    ASSERT_TRUE(GJSolve());
    std::vector<long double> expected_re, expected_im;
    for (int h = 1; h <= m; ++h) {
      for (int r = 1; r <= n; ++r) {
        expected_re.push_back(GJRe[r][n + h]);
        expected_im.push_back(GJIm[r][n + h]);
      }
    }
    // The first right-hand side by GJSolve, each further one written by equation into the
    // rows as they stood and solved again in the same column.
    hold(1);
    const GJRowOrder before = GJRows();
    ASSERT_TRUE(GJSolve());
    for (int r = 1; r <= n; ++r) exchanged += GJRe[r] != before.re[r];
    for (int h = 1; h <= m; ++h) {
      if (h > 1) {
        for (int r = 1; r <= n; ++r) {
          before.re[r][n + 1] = a[(r - 1) * (n + m) + n + h - 1].real();
          before.im[r][n + 1] = a[(r - 1) * (n + m) + n + h - 1].imag();
        }
        ASSERT_TRUE(GJSolveAgain(before, n + 1));
      }
      for (int r = 1; r <= n; ++r) {
        SCOPED_TRACE(testing::Message() << "trial " << trial << " side " << h << " row " << r);
        ASSERT_TRUE(SameBits(GJRe[r][n + 1], expected_re[(h - 1) * n + r - 1]));
        ASSERT_TRUE(SameBits(GJIm[r][n + 1], expected_im[(h - 1) * n + r - 1]));
      }
    }
    GJRelease();
  }
  EXPECT_GT(exchanged, 1000) << "the pivot search exchanged rows";
}

// What an expansion leaves in the outputs: the terms' layout and coefficients.
struct Terms {
  int32_t count[5];
  TermKind kind[5][7];
  int32_t order[5][7];
  int32_t partner[5][7];
  long double re[5][7];
  long double im[5][7];
};

Terms TermsNow() {
  Terms t;
  std::memset(&t, 0, sizeof t);
  for (int i = 1; i <= 4; ++i) {
    t.count[i] = Outputs[i].TermCount;
    for (int j = 1; j <= 6; ++j) {
      t.kind[i][j] = Outputs[i].TermKind[j];
      t.order[i][j] = Outputs[i].Order[j];
      t.partner[i][j] = Outputs[i].Partner[j];
      t.re[i][j] = Outputs[i].ResRe[j];
      t.im[i][j] = Outputs[i].ResIm[j];
    }
  }
  return t;
}

void SetTerms(const Terms& t) {
  for (int i = 1; i <= 4; ++i) {
    Outputs[i].TermCount = t.count[i];
    for (int j = 1; j <= 6; ++j) {
      Outputs[i].TermKind[j] = t.kind[i][j];
      Outputs[i].Order[j] = t.order[i][j];
      Outputs[i].Partner[j] = t.partner[i][j];
      Outputs[i].ResRe[j] = t.re[i][j];
      Outputs[i].ResIm[j] = t.im[i][j];
    }
  }
}

constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
// A fault or failure placed in the default circuit's poles or numerators.
struct PlacedCase {
  const char* name;
  void (*place)();
  const char* error;      // nullptr: the expansions succeed
  const char* last_line;  // of the listing run: where the command ended
};
const char* const kOverflow = "Floating point overflow.";
const char* const kInvalid = "Invalid floating point operation.";
const char* const kRadius = "Please use another interpolation radius.";
const PlacedCase kPlacedCases[] = {
    {"IL1's gain overflows its right-hand side", [] { Outputs[3].Gain = 1e4931L; }, kOverflow,
     "Output IL1:"},
    {"IL2's gain overflows its right-hand side", [] { Outputs[4].Gain = 1e4932L; }, kOverflow,
     "Output IL2:"},
    {"VC2's gain overflows before IL1's NaN is reached",
     [] {
       Outputs[2].Gain = 1e4932L;
       Outputs[3].Gain = kNan;
     },
     kOverflow, "Output VC2:"},
    {"VC1's gain is infinite",
     [] { Outputs[1].Gain = std::numeric_limits<long double>::infinity(); }, kInvalid,
     "Output VC1:"},
    {"VC2's solve overflows, its rows do not",
     [] {
       PoleRe[1] = 1.1L + 1e-5L;  // beside a sample point: large basis entries
       PoleIm[1] = 0;
       Outputs[2].Gain = 1e4924L;
     },
     kOverflow, "Output VC2:"},
    {"IL2's numerator overflows", [] { Outputs[4].Num[2] = 1e4932L; }, kOverflow, "Output IL2:"},
    {"a pole on a sample point",
     [] {
       PoleRe[2] = 1.1L;
       PoleIm[2] = 0;
     },
     kRadius, "* Please use another interpolation radius"},
    {"a pole within 1e-6 of a sample point",
     [] {
       PoleRe[1] = -1.1L + 4e-7L;
       PoleIm[1] = 2e-7L;
     },
     kRadius, "* Please use another interpolation radius"},
    {"a double pole",
     [] {
       PoleRe[2] = PoleRe[1];
       PoleIm[2] = PoleIm[1];
     },
     nullptr, nullptr},
    {"far poles: a singular system",
     [] {
       for (int j = 1; j <= 4; ++j) {
         PoleRe[j] *= 1e12L;
         PoleIm[j] *= 1e12L;
       }
     },
     "Singular system of equations.", "  Check parameters and normalization"},
    {"a singular system, and IL1's gain would overflow",
     [] {
       for (int j = 1; j <= 4; ++j) {
         PoleRe[j] *= 1e12L;
         PoleIm[j] *= 1e12L;
       }
       Outputs[3].Gain = 1e4932L;
     },
     "Singular system of equations.", "  Check parameters and normalization"},
    {"a pole on the third sample point, and IL2's gain would overflow",
     [] {
       PoleRe[3] = -1.1L;
       PoleIm[3] = 0;
       Outputs[4].Gain = 1e4932L;
     },
     kRadius, "* Please use another interpolation radius"},
    {"poles whose difference overflows",
     [] {
       PoleRe[1] = 1e4932L;
       PoleRe[3] = -1e4932L;
     },
     kOverflow, "Output VC1:"},
    {"a NaN pole", [] { PoleIm[4] = kNan; }, kInvalid, "Output VC1:"},
    {"VC1 with polynomial terms",
     [] {
       Outputs[1].NumDegree = 5;
       Outputs[1].Num[4] = 0.5L;
       Outputs[1].Num[5] = 0.25L;
     },
     nullptr, nullptr},
};

class SharedBuildTest : public HeadlessTest {
 protected:
  struct Outcome {
    bool ok;
    std::vector<std::string> log;
    std::vector<std::string> errors;
    Terms terms;
  };

  // command run on the poles and numerators as they stand, from the same earlier terms.
  Outcome Run(void (*command)(), const Terms& start) {
    SetTerms(start);
    platform.errors.clear();
    const size_t lines = platform.log.size();
    Outcome o;
    o.ok = RunCommand(command);
    o.log.assign(platform.log.begin() + static_cast<long>(lines), platform.log.end());
    o.errors = platform.errors;
    o.terms = TermsNow();
    EXPECT_FALSE(GJAllocated);
    return o;
  }

  // ExpandOutputs against ExpandOutput(1) to ExpandOutput(4), silent and then listing; returns
  // the listing run's outcome.
  Outcome ExpectSameAsOneByOne() {
    Terms start;
    std::memset(&start, 0, sizeof start);
    for (int i = 1; i <= 4; ++i) {
      start.count[i] = 3;
      for (int j = 1; j <= 6; ++j) start.re[i][j] = start.im[i][j] = -7.0L * j;  // stale
    }
    Outcome listed;
    for (bool listing : {false, true}) {
      SCOPED_TRACE(listing ? "listing" : "silent");
      ListTerms = listing;
      const Outcome shared = Run(&ExpandOutputs, start);
      const Outcome alone = Run(
          [] {
            for (int32_t i = 1; i <= 4; ++i) ExpandOutput(i);
          },
          start);
      EXPECT_EQ(shared.ok, alone.ok);
      EXPECT_EQ(shared.errors, alone.errors);
      EXPECT_EQ(shared.log, alone.log);
      for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(testing::Message() << "output " << i);
        EXPECT_EQ(shared.terms.count[i], alone.terms.count[i]);
        for (int j = 1; j <= 6; ++j) {
          EXPECT_EQ(shared.terms.kind[i][j], alone.terms.kind[i][j]) << "term " << j;
          EXPECT_EQ(shared.terms.order[i][j], alone.terms.order[i][j]) << "term " << j;
          EXPECT_EQ(shared.terms.partner[i][j], alone.terms.partner[i][j]) << "term " << j;
          EXPECT_TRUE(SameBits(shared.terms.re[i][j], alone.terms.re[i][j])) << "term " << j;
          EXPECT_TRUE(SameBits(shared.terms.im[i][j], alone.terms.im[i][j])) << "term " << j;
        }
      }
      listed = shared;
    }
    return listed;
  }

  // The default circuit's poles and numerators, from a build.
  void DefaultCircuit() {
    C1 = 1e-9L, L1 = 1e-3L, R1 = 10, C2 = 1e-11L, L2 = 0.1L, R2 = 300, K12 = 0.6L;
    Vc10 = 1, RFactor = 1000;
    ListTerms = false;
    ASSERT_TRUE(RunCommand(&BuildCircuit));
  }
};

TEST_F(SharedBuildTest, RandomAndExtremeCircuits) {
  std::mt19937_64 random(77);
  std::uniform_real_distribution<long double> decade(-2, 2), unit(0, 1);
  std::uniform_int_distribution<int> element(0, 6), decades(-4900, 4900), sign(0, 5);
  int expanded = 0, failed = 0;
  for (int trial = 0; trial < 600; ++trial) {
    long double v[7] = {1e-9L * powl(10, decade(random)),
                        1e-3L * powl(10, decade(random)),
                        trial % 5 == 0 ? 0 : powl(10, 4 * unit(random) - 1),
                        1e-11L * powl(10, decade(random)),
                        0.1L * powl(10, decade(random)),
                        trial % 7 == 0 ? 0 : powl(10, 6 * unit(random) - 1),
                        0.01L + 0.98L * unit(random)};
    if (trial % 2 == 1) {  // one or two elements at extreme values, as the trap tests pick them
      for (int changes = 1 + trial % 4 / 2; changes > 0; --changes) {
        const int k = element(random);
        v[k] = (sign(random) == 0 ? -1 : 1) * powl(10, decades(random) / (k == 6 ? 1000 : 1));
      }
    }
    C1 = v[0], L1 = v[1], R1 = v[2], C2 = v[3], L2 = v[4], R2 = v[5], K12 = v[6];
    Vc10 = trial % 11 == 0 ? 1e4000L : 1, RFactor = 1000;
    ListTerms = false;
    RunCommand(&BuildCircuit);  // whatever it leaves in the poles and numerators
    SCOPED_TRACE(testing::Message()
                 << "trial " << trial << ": C1 " << v[0] << " L1 " << v[1] << " R1 " << v[2]
                 << " C2 " << v[3] << " L2 " << v[4] << " R2 " << v[5] << " k12 " << v[6]);
    if (ExpectSameAsOneByOne().ok) {
      ++expanded;
    } else {
      ++failed;
    }
  }
  EXPECT_GT(expanded, 300);
  EXPECT_GT(failed, 20);
}

TEST_F(SharedBuildTest, FaultsAndFailuresPlacedInOneOutput) {
  for (const PlacedCase& c : kPlacedCases) {
    SCOPED_TRACE(c.name);
    DefaultCircuit();
    c.place();
    const Outcome listed = ExpectSameAsOneByOne();
    if (c.error == nullptr) {
      EXPECT_TRUE(listed.ok);
      continue;
    }
    EXPECT_EQ(listed.errors, std::vector<std::string>{c.error});
    ASSERT_FALSE(listed.log.empty());
    EXPECT_EQ(listed.log.back(), c.last_line);
  }
}

// The expansions in a child whose unit traps invalid operations, divisions by zero and
// overflows: the exit code names the first faulting instruction, 0 a completed expansion and
// 13 one ended by its own failure.
int TrappedExpansions() {
  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction action {};
    action.sa_sigaction = [](int, siginfo_t* info, void*) {
      _exit(info->si_code == FPE_FLTOVF   ? 10
            : info->si_code == FPE_FLTINV ? 11
            : info->si_code == FPE_FLTDIV ? 12
                                          : 99);
    };
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGFPE, &action, nullptr);
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    try {
      ExpandOutputs();
    } catch (const CommandError&) {
      _exit(13);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SharedBuildTest, ATrappingUnitMeetsTheFaultTheCommandReports) {
  ListTerms = false;
  for (const PlacedCase& c : kPlacedCases) {
    SCOPED_TRACE(c.name);
    DefaultCircuit();
    c.place();
    const int trapped = TrappedExpansions();
    const std::string expected = c.error == nullptr ? "" : c.error;
    if (expected == kOverflow) {
      EXPECT_EQ(trapped, 10);
    } else if (expected == kInvalid) {
      EXPECT_EQ(trapped, 11);
    } else {
      EXPECT_EQ(trapped, expected.empty() ? 0 : 13);
    }
  }
}

TEST_F(SharedBuildTest, TheDefaultCircuitExpandsAlike) {
  DefaultCircuit();
  EXPECT_TRUE(ExpectSameAsOneByOne().ok);
}

}  // namespace
}  // namespace quibrex
