// What a build allocates: only the solver's matrices, one system for the four outputs, all
// released.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "analysis/circuit.h"
#include "analysis/gj.h"
#include "app/parameters.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

using AllocationTest = HeadlessTest;

TEST_F(AllocationTest, ABuildAllocatesOnlyTheSolverMatrices) {
  ListTerms = false;
  const long double circuits[][7] = {
      {1e-9L, 1e-3L, 0, 1e-11L, 0.1L, 0, 0.6L},
      {1e-9L, 1e-3L, 10, 1e-11L, 0.1L, 300, 0.6L},
      {1e-9L, 1e-3L, 5000, 1e-11L, 0.1L, 5e5L, 0.3L},
  };
  for (const auto& c : circuits) {
    C1 = c[0], L1 = c[1], R1 = c[2], C2 = c[3], L2 = c[4], R2 = c[5], K12 = c[6];
    Vc10 = 1, RFactor = 1000;
    BuildCircuit();  // once outside the count, so nothing lazily set up is counted
    alloc::Start();
    BuildCircuit();
    alloc::Stop();
    // One system held for the four outputs, which share its matrix: two tables of 5 row
    // references and 2 x 5 rows of 6 columns (4 unknowns, one right-hand side, column 0).
    EXPECT_EQ(alloc::Allocations(), 12u);
    EXPECT_EQ(alloc::Releases(), alloc::Allocations());
    size_t rows = 0, tables = 0;
    for (size_t k = 0; k < alloc::EventCount(); ++k) {
      const alloc::Event& event = alloc::EventAt(k);
      if (!event.allocation) continue;
      if (event.bytes == 6 * sizeof(long double)) ++rows;
      if (event.bytes == 5 * sizeof(long double*)) ++tables;
    }
    EXPECT_EQ(rows, 10u);
    EXPECT_EQ(tables, 2u);
    EXPECT_FALSE(GJAllocated);
  }
}

}  // namespace
}  // namespace quibrex
