// The element fit: the model's response fitted to a measured trace by nonlinear least squares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quibrex {

// One fitted element: its list name ("R1", "K", ...), value and one-sigma uncertainty from the
// fit's covariance scaled by the residual.
struct FittedElement {
  std::string name;
  long double value;
  long double sigma;
};

// What the last fit found, for the batch program's JSON and the tests.
struct FitResult {
  bool converged = false;
  bool stopped = false;  // ended by Stop with the best values so far
  std::vector<FittedElement> elements;
  long double rms = 0;        // RMS residual in the trace's unit (V or A)
  long double rms_share = 0;  // rms over the trace's largest magnitude
  int64_t points = 0;         // measured points used (those at t >= 0)
  int64_t iterations = 0;
  int64_t faulted_points = 0;  // parameter points whose circuit faulted, rejected as steps
  std::string channel;  // the trace's quantity: "VC1", "VC2", "IL1" or "IL2"
  std::string source;   // the trace's file name, as loaded
};
const FitResult& LastFit();

// The most iterations a fit makes; one that has not converged by then counts as not converged.
inline constexpr int64_t kFitIterationLimit = 100;
extern int64_t FitIterationLimit;  // kFitIterationLimit unless a test sets another

// "Fit selected elements to the measurement": reads the fields, fits the elements selected in
// the optimiser's element list to the measured trace from the fields' values, logs the result
// block, and writes the fitted values into their fields and asks for a repaint; a fit that does
// not converge says so and leaves the fields as they were. Stop ends it with the best values so
// far. Errors (no trace, no element selected) stop the command with a message.
void FitToMeasurement();

}  // namespace quibrex
