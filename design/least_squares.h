// The element fit's nonlinear least squares on GSL's trust-region solver: the workspace, GSL's
// errors as statuses, the residual and Jacobian callbacks and the iterations of one stage. The
// fit gives the model; residuals are in units of the trace's peak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace quibrex {

enum class Evaluation { kDone, kFaulted, kStopped };

// What the iteration fits: residuals of the fitted parameters.
class ResidualModel {
 public:
  // The residuals at the parameters x into residuals: the first `used` ones, the others 0.
  // Faulted when the circuit at x faults, stopped when Stop was asked for inside.
  virtual Evaluation Evaluate(const double* x, size_t used, long double* residuals) = 0;
  // The event point after an iteration; whether Stop was asked for there.
  virtual bool EventPointStops() = 0;

 protected:
  ~ResidualModel() = default;
};

// When a stage has converged: GSL's test of the steps (each below this share of its fitted
// parameter) and of the gradient, or a sum of squares that fell by less than this share in an
// iteration.
struct Tolerances {
  double step;
  double sum;
};

enum class StageEnd { kConverged, kNotConverged, kStopped, kLimit };

// The RMS residual in the trace's unit of count residuals in units of peak.
long double RmsOf(const double* residuals, size_t count, long double peak);

// One fit's solver: n residuals of p parameters. GSL's error handler is off while it exists.
class LeastSquares {
 public:
  LeastSquares(ResidualModel& model, size_t n, size_t p, long double peak);
  ~LeastSquares();
  LeastSquares(const LeastSquares&) = delete;
  LeastSquares& operator=(const LeastSquares&) = delete;

  // The stage: the first `used` residuals count, and a parameter marked held keeps its value
  // (its column of the Jacobian is 0).
  void SetStage(size_t used, const std::vector<bool>& held);

  // GSL's start at x: the residuals and the Jacobian there; whether they could be evaluated.
  bool Start(const std::vector<double>& x);

  // One stage from x, which receives where it ends: iterations until the stage has converged
  // by the tolerances, Stop, a failure or `limit` iterations of the whole fit, with an event
  // point after each iteration.
  StageEnd RunStage(std::vector<double>& x, const Tolerances& tolerances, int64_t limit);

  // At the current point: the RMS residual over the stage's points (trace's unit), the
  // parameters, the Euclidean norm of the residuals, and the parameters' covariance without
  // the residual's scale (p x p by rows).
  long double CurrentRms() const;
  std::vector<double> Position() const;
  long double ResidualNorm() const;
  std::vector<double> Covariance() const;

  // The directions of the parameters that hardly move the residuals at the current point:
  // the right singular vectors of the stage's Jacobian whose singular values lie below share
  // of the largest.
  std::vector<std::vector<double>> NullDirections(double share) const;

  // How it goes: completed iterations, evaluations and those whose circuit faulted, the RMS
  // residual of the current point (trace's unit), and whether Stop ended it.
  int64_t iterations = 0;
  int64_t evaluations = 0;
  int64_t faulted = 0;
  long double rms = 0;
  bool stopped = false;

  struct Solver;  // GSL's side, in least_squares.cpp

 private:
  std::unique_ptr<Solver> solver_;
};

}  // namespace quibrex
