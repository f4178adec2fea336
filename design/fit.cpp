#include "design/fit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "analysis/checked_ops.h"
#include "analysis/circuit.h"
#include "analysis/time_response.h"
#include "app/controls.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_text.h"
#include "app/parameters.h"
#include "app/platform.h"
#include "results/measured_trace.h"

namespace quibrex {

int64_t FitIterationLimit = kFitIterationLimit;

namespace {

FitResult last_fit;

constexpr int kElementCount = 7;
constexpr int kCouplingIndex = 6;

// An element the fit can adjust: its parameter, its field and the unit the log gives it.
struct Element {
  long double* value;
  Edit edit;
  const char* unit;
};

// In the order of the optimiser's element list.
const std::array<Element, kElementCount> kElements = {{
    {&C1, Edit::Ec1, " F"},
    {&L1, Edit::El1, " H"},
    {&R1, Edit::Er1, " ohm"},
    {&C2, Edit::Ec2, " F"},
    {&L2, Edit::El2, " H"},
    {&R2, Edit::Er2, " ohm"},
    {&K12, Edit::Ek12, ""},
}};

// When a stage has converged: GSL's test of the steps (each below this share of its fitted
// parameter, ln of a value or atanh of k12) and of the gradient, or a sum of squares that fell
// by less than this share in an iteration. The early stages only lead the last one near its
// minimum, and end sooner.
struct Tolerances {
  double step;
  double sum;
};
constexpr Tolerances kLastStage = {1e-10, 1e-8};
constexpr Tolerances kEarlyStage = {1e-6, 1e-4};
constexpr double kGradientTolerance = 1e-10;
constexpr double kResidualTolerance = 0;  // not tested by GSL 2.7's trust-region test

// The Jacobian's forward step in a fitted parameter x: this share of max(|x|, 1).
constexpr double kJacobianStep = 1e-8;

// What a trial point whose build or evaluation faults reports for each residual (which are in
// units of the trace's peak): a sum of squares no step can have reached, so that GSL rejects
// the step and shrinks its trust region instead of ending the fit.
constexpr double kFaultedResidual = 1e100;

// The longest a fit goes without handling pending events, in milliseconds, and how many points
// an evaluation computes between readings of the clock.
constexpr int64_t kEventInterval = 100;
constexpr size_t kPointsPerClockReading = 64;

// The build's inputs: the seven elements in list order, then Vc10 and RFactor.
constexpr int kBuildInputCount = 9;
using BuildInputs = std::array<long double, kBuildInputCount>;

BuildInputs CurrentInputs() {
  return {C1, L1, R1, C2, L2, R2, K12, Vc10, RFactor};
}

void StoreInputs(const BuildInputs& inputs) {
  for (int i = 0; i < kElementCount; ++i) *kElements[i].value = inputs[i];
  Vc10 = inputs[7];
  RFactor = inputs[8];
}

// The state of one fit; a fit nested in the event processing has its own.
struct FitRun {
  // What it fits: the trace's points at t >= 0 (v in the trace's unit), their largest |v|, in
  // which the residuals are counted, the fitted elements' list indices and the build's inputs
  // as read at the start.
  int32_t channel = 0;
  std::vector<long double> t, v;
  long double peak = 0;
  std::array<int, kElementCount> fitted{};
  size_t p = 0;
  BuildInputs inputs{};
  size_t n() const { return t.size(); }
  // The stage: its points (the first ones), whether R1 and R2 keep their values, and whether
  // event points are left out (the last evaluation of a stopped fit).
  size_t used = 0;
  bool hold_resistances = false;
  bool quiet = false;
  // The residuals of the point GSL evaluated last, which is where it asks for the Jacobian, a
  // Jacobian step's parameters and residuals, and the Jacobian until it is complete (n x p by
  // rows): storage for the whole fit.
  std::vector<double> cached_x;
  std::vector<long double> cached;
  bool cache_valid = false;
  std::vector<double> stepped_x;
  std::vector<long double> stepped;
  std::vector<double> jacobian;
  // How it goes: completed iterations, evaluations and those whose circuit faulted, the RMS
  // residual (trace's unit) of the start and of the current point, the last event point.
  int64_t iterations = 0;
  int64_t evaluations = 0;
  int64_t faulted = 0;
  long double start_rms = 0;
  long double rms = 0;
  int64_t events_at = 0;
  bool stopped = false;
  std::exception_ptr failure;  // thrown inside a GSL callback, rethrown once GSL has returned
};

// The platform as a trial build sees it: the installed one without its log, so that the root
// finder's and the expansion's notes on a trial's circuit stay out of the user's log.
class WithoutLog final : public Platform {
 public:
  explicit WithoutLog(Platform& outer) : outer_(outer) {}
  std::string EditText(Edit edit) const override { return outer_.EditText(edit); }
  void SetEditText(Edit edit, const std::string& text) override { outer_.SetEditText(edit, text); }
  bool ListSelected(int index) const override { return outer_.ListSelected(index); }
  std::string ListItem(int index) const override { return outer_.ListItem(index); }
  int RadioIndex() const override { return outer_.RadioIndex(); }
  bool UpdateChecked() const override { return outer_.UpdateChecked(); }
  void SetButtonEnabled(Button button, bool enabled) override {
    outer_.SetButtonEnabled(button, enabled);
  }
  Canvas& PlotCanvas() override { return outer_.PlotCanvas(); }
  void AppendLog(const std::string&) override {}
  void ProcessPendingEvents() override { outer_.ProcessPendingEvents(); }
  void RequestRepaint() override { outer_.RequestRepaint(); }
  void ShowDesignDialog() override { outer_.ShowDesignDialog(); }
  void HideDesignDialog() override { outer_.HideDesignDialog(); }
  void ReportError(const std::string& message) override { outer_.ReportError(message); }
  TextFile& TableFile() override { return outer_.TableFile(); }
  int64_t MonotonicMs() override { return outer_.MonotonicMs(); }
  void ShowSearchProgress(int64_t tries, int64_t accepted) override {
    outer_.ShowSearchProgress(tries, accepted);
  }
  void EndSearchProgress() override { outer_.EndSearchProgress(); }
  void ShowFitProgress(int64_t iterations, long double rms) override {
    outer_.ShowFitProgress(iterations, rms);
  }

 private:
  Platform& outer_;
};

// BuildCircuit without the expansion's listing and without the notes a trial's circuit may
// give; a fault throws CommandError as there.
void SilentBuild() {
  Platform& outer = ThePlatform();
  WithoutLog silent(outer);
  struct Reinstated {
    Platform& platform;
    ~Reinstated() { SetPlatform(&platform); }
  } reinstated{outer};
  SetPlatform(&silent);
  ListTerms = false;
  BuildCircuit();
}

// The fitted parameter of an element's value: ln(value) for the positive elements, atanh(k12)
// for the coupling, so that every parameter value is a physical circuit.
long double ParameterOf(int element, long double value) {
  return element == kCouplingIndex ? atanhl(value) : logl(value);
}

long double ValueOf(int element, long double x) {
  return element == kCouplingIndex ? tanhl(x) : expl(x);
}

// The value of fitted element j at its parameter xj. A parameter still where it started (an
// element held by the early stages, or one the fit did not move) gives the value read at the
// start to the bit, not its round trip through the logarithm, so a field it was read from keeps
// its text.
long double FittedValue(const FitRun& run, size_t j, double xj) {
  const int element = run.fitted[j];
  const long double start = run.inputs[element];
  if (xj == double(ParameterOf(element, start))) return start;
  return ValueOf(element, xj);
}

// The parameter set at the fitted parameters x: the inputs read at the start, the fitted
// elements from x.
void StoreTrial(const FitRun& run, const double* x) {
  StoreInputs(run.inputs);
  for (size_t j = 0; j < run.p; ++j) {
    *kElements[run.fitted[j]].value = FittedValue(run, j, x[j]);
  }
}

// An event point: the fit's progress into the title, then the window handles pending events.
void LetEventsThrough(FitRun& run) {
  FpuFlagsKept kept;
  Platform& platform = ThePlatform();
  platform.ShowFitProgress(run.iterations, run.rms);
  platform.ProcessPendingEvents();
  run.events_at = platform.MonotonicMs();
}

bool EventsDue(const FitRun& run) {
  FpuFlagsKept kept;
  return ThePlatform().MonotonicMs() - run.events_at >= kEventInterval;
}

enum class Evaluation { kDone, kFaulted, kStopped };

// The circuit at the fitted parameters x from a silent build; false when the build faults.
bool BuildTrial(FitRun& run, const double* x) {
  try {
    StoreTrial(run, x);
    SilentBuild();
    return true;
  } catch (const CommandError&) {
    ClearFpu();
    ++run.faulted;
    return false;
  }
}

// The residuals at x, (model - measured)/peak at each point, into residuals (n of them): the
// model's value of the trace's channel, exact at each measured time, the currents divided back
// by RFactor. Handles events when they are due; a command run there may change the parameter
// set and the circuit, so the trial is built again after it.
Evaluation Evaluate(FitRun& run, const double* x, long double* residuals) {
  if (run.stopped) return Evaluation::kStopped;
  ++run.evaluations;
  ClearFpu();
  if (!BuildTrial(run, x)) return Evaluation::kFaulted;
  const long double per_unit = run.channel >= 3 ? run.inputs[8] : 1;
  for (size_t k = run.used; k < run.n(); ++k) residuals[k] = 0;
  for (size_t k = 0; k < run.used; ++k) {
    if (k % kPointsPerClockReading == kPointsPerClockReading - 1 && !run.quiet && EventsDue(run)) {
      LetEventsThrough(run);
      if (StopRequested) {
        run.stopped = true;
        return Evaluation::kStopped;
      }
      if (!BuildTrial(run, x)) return Evaluation::kFaulted;
    }
    residuals[k] = (EvalOutput(run.channel, run.t[k]) / per_unit - run.v[k]) / run.peak;
  }
  if (FaultFlagged()) {
    ClearFpu();
    ++run.faulted;
    return Evaluation::kFaulted;
  }
  return Evaluation::kDone;
}

// Runs body, which a GSL callback calls: an exception other than a fault is kept to be thrown
// once GSL has returned, and GSL is told to stop.
template <class Body>
int Guarded(FitRun& run, Body body) {
  try {
    return body();
  } catch (...) {
    run.failure = std::current_exception();
    return GSL_EBADFUNC;
  }
}

// GSL's residual function: a faulting trial point reports kFaultedResidual everywhere; Stop
// ends the iteration.
int Residuals(const gsl_vector* x, void* params, gsl_vector* f) {
  FitRun& run = *static_cast<FitRun*>(params);
  return Guarded(run, [&] {
    run.cache_valid = false;
    switch (Evaluate(run, x->data, run.cached.data())) {
      case Evaluation::kStopped:
        return GSL_EBADFUNC;
      case Evaluation::kFaulted:
        for (size_t k = 0; k < run.n(); ++k) gsl_vector_set(f, k, kFaultedResidual);
        return GSL_SUCCESS;
      case Evaluation::kDone:
        break;
    }
    for (size_t j = 0; j < run.p; ++j) run.cached_x[j] = gsl_vector_get(x, j);
    for (size_t k = 0; k < run.n(); ++k) gsl_vector_set(f, k, double(run.cached[k]));
    run.cache_valid = true;
    return GSL_SUCCESS;
  });
}

bool IsResistance(int element) {
  return element == 2 || element == 5;
}

// GSL's Jacobian: forward differences in extended precision from the residuals of the point,
// a backward step where the forward one faults. J is written only once every column is known,
// so that a fit stopped inside keeps the Jacobian of its current point.
int Jacobian(const gsl_vector* x, void* params, gsl_matrix* J) {
  FitRun& run = *static_cast<FitRun*>(params);
  return Guarded(run, [&] {
    bool cached = run.cache_valid;
    for (size_t j = 0; j < run.p && cached; ++j) cached = run.cached_x[j] == gsl_vector_get(x, j);
    if (!cached) {
      const Evaluation base = Evaluate(run, x->data, run.cached.data());
      if (base != Evaluation::kDone) return base == Evaluation::kStopped ? GSL_EBADFUNC : GSL_EDOM;
      for (size_t j = 0; j < run.p; ++j) run.cached_x[j] = gsl_vector_get(x, j);
      run.cache_valid = true;
    }
    std::vector<double>& stepped_x = run.stepped_x;
    std::copy(x->data, x->data + run.p, stepped_x.begin());
    for (size_t j = 0; j < run.p; ++j) {
      if (run.hold_resistances && IsResistance(run.fitted[j])) {
        for (size_t k = 0; k < run.n(); ++k) run.jacobian[k * run.p + j] = 0;
        continue;  // no slope: the steps leave it as it is
      }
      const double xj = gsl_vector_get(x, j);
      Evaluation outcome = Evaluation::kFaulted;
      double h = 0;
      for (const double direction : {1.0, -1.0}) {
        stepped_x[j] = xj + direction * kJacobianStep * std::max(std::fabs(xj), 1.0);
        h = stepped_x[j] - xj;
        outcome = Evaluate(run, stepped_x.data(), run.stepped.data());
        if (outcome != Evaluation::kFaulted) break;
      }
      stepped_x[j] = xj;
      if (outcome == Evaluation::kStopped) return GSL_EBADFUNC;
      if (outcome == Evaluation::kFaulted) return GSL_EDOM;
      for (size_t k = 0; k < run.n(); ++k)
        run.jacobian[k * run.p + j] = double((run.stepped[k] - run.cached[k]) / h);
    }
    for (size_t k = 0; k < run.n(); ++k)
      for (size_t j = 0; j < run.p; ++j) gsl_matrix_set(J, k, j, run.jacobian[k * run.p + j]);
    return GSL_SUCCESS;
  });
}

// GSL's error handler is switched off while a fit runs, so that a failure is a status to act
// on, never an abort; the earlier handler comes back afterwards.
class GslErrorsReturned {
 public:
  GslErrorsReturned() : previous_(gsl_set_error_handler_off()) {}
  ~GslErrorsReturned() { gsl_set_error_handler(previous_); }
  GslErrorsReturned(const GslErrorsReturned&) = delete;
  GslErrorsReturned& operator=(const GslErrorsReturned&) = delete;

 private:
  gsl_error_handler_t* previous_;
};

// The trust-region workspace of one fit, freed with it: Levenberg-Marquardt steps with
// geodesic acceleration, scaled by the Jacobian's columns. Plain steps stop in a ringing
// capture's side minima from a start 30 % off, or let a resistance run off towards 0; the
// acceleration follows the valley's curve.
class Workspace {
 public:
  Workspace(size_t n, size_t p) {
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lmaccel;
    parameters.scale = gsl_multifit_nlinear_scale_more;
    w_ = gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p);
    if (w_ == nullptr) throw std::bad_alloc();
  }
  ~Workspace() { gsl_multifit_nlinear_free(w_); }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  gsl_multifit_nlinear_workspace* get() const { return w_; }

 private:
  gsl_multifit_nlinear_workspace* w_;
};

// Puts the window's own title back and disables Stop when a fit ends, also by a fault.
struct FitShown {
  FitShown() = default;
  FitShown(const FitShown&) = delete;
  FitShown& operator=(const FitShown&) = delete;
  ~FitShown() {
    FpuFlagsKept kept;
    ThePlatform().EndSearchProgress();
    ThePlatform().SetButtonEnabled(Button::Bstop, false);
  }
};

// The RMS residual in the trace's unit of residuals in the peak's unit, as GSL holds them.
long double RmsOf(const FitRun& run, const double* residuals, size_t count) {
  long double squares = 0;
  for (size_t k = 0; k < count; ++k)
    squares += static_cast<long double>(residuals[k]) * residuals[k];
  return sqrtl(squares / static_cast<long double>(count)) * run.peak;
}

// The RMS residual of the workspace's current point over the stage's points.
long double CurrentRms(const FitRun& run, gsl_multifit_nlinear_workspace* w) {
  return RmsOf(run, gsl_multifit_nlinear_residual(w)->data, run.used);
}

// x rounded to `digits` significant digits, in the form fields take: a short uncertainty.
std::string ShortText(long double x, int digits) {
  if (!std::isfinite(x)) return RealText(x, 0, 0);
  return CompactText(ParseReal(RealText(x, 8 + digits, -1)));
}

// The elements selected in the list, in list order, and how many there are.
void ReadSelection(FitRun& run) {
  for (int i = 0; i < kElementCount; ++i) {
    if (ThePlatform().ListSelected(i)) run.fitted[run.p++] = i;
  }
  if (run.p == 0) throw CommandError("No element is selected in the list: select those to fit");
}

// The trace's points at t >= 0 and their peak magnitude; refuses too few of them.
void TakePoints(FitRun& run, const MeasuredTrace& trace) {
  run.channel = trace.settings.channel;
  for (size_t k = 0; k < trace.t.size(); ++k) {
    if (!(trace.t[k] >= 0)) continue;
    run.t.push_back(trace.t[k]);
    run.v.push_back(trace.v[k]);
    run.peak = std::max(run.peak, fabsl(trace.v[k]));
  }
  if (run.n() <= run.p) {
    throw CommandError("The fit needs more measured points at t >= 0 than elements: " +
                       IntText(int64_t(run.n())) + " for " + IntText(int64_t(run.p)));
  }
  if (run.peak == 0) throw CommandError("The measured trace is zero at every point at t >= 0");
}

// The start of the fit: each fitted element's parameter from its field's value, which must
// lie where the parameter exists (above 0, or |k12| < 1).
std::vector<double> StartParameters(const FitRun& run) {
  std::vector<double> x(run.p);
  for (size_t j = 0; j < run.p; ++j) {
    const int element = run.fitted[j];
    const long double value = *kElements[element].value;
    const std::string label(Info(kElements[element].edit).label);
    if (element == kCouplingIndex && !(fabsl(value) < 1))
      throw CommandError(label + " must lie between -1 and 1 to be fitted");
    if (element != kCouplingIndex && !(value > 0))
      throw CommandError(label + " must be above 0 to be fitted");
    x[j] = double(ParameterOf(element, value));
  }
  return x;
}

// Builds and evaluates the start as any command does, so that a start whose circuit faults
// ends the command with that fault's message; its RMS residual over all the points is what a
// stopped fit has to beat, and the first progress shown.
void CheckStart(FitRun& run, const std::vector<double>& x) {
  StoreTrial(run, x.data());
  BuildCircuit();
  const long double per_unit = run.channel >= 3 ? run.inputs[8] : 1;
  for (size_t k = 0; k < run.n(); ++k) {
    run.cached[k] = (EvalOutput(run.channel, run.t[k]) / per_unit - run.v[k]) / run.peak;
  }
  CheckFpu();
  std::vector<double> residuals(run.cached.begin(), run.cached.end());
  run.start_rms = run.rms = RmsOf(run, residuals.data(), run.n());
}

// The heading of the fit's log block.
std::string Heading(const FitRun& run, const std::string& source) {
  return "Fit of " + std::string(TraceChannelName(run.channel)) + " to " + source + ": " +
         IntText(int64_t(run.n())) + " points, " + IntText(run.iterations) +
         (run.iterations == 1 ? " iteration" : " iterations");
}

// The fitted values and their one-sigma uncertainties: the covariance of the parameters at the
// workspace's point, scaled by the residual's chi^2/(n - p), mapped to each element's unit.
void FillResult(const FitRun& run, gsl_multifit_nlinear_workspace* w, FitResult& result) {
  FpuFlagsKept kept;
  const size_t n = run.used, p = run.p;
  std::array<double, kElementCount * kElementCount> storage{};
  gsl_matrix_view view = gsl_matrix_view_array(storage.data(), p, p);
  gsl_matrix* covariance = &view.matrix;
  gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(w), 0.0, covariance);
  const long double norm = gsl_blas_dnrm2(gsl_multifit_nlinear_residual(w));
  const long double scale = norm * norm / static_cast<long double>(n - p);
  const gsl_vector* x = gsl_multifit_nlinear_position(w);
  for (size_t j = 0; j < p; ++j) {
    const int element = run.fitted[j];
    const long double value = FittedValue(run, j, gsl_vector_get(x, j));
    const long double sigma_x = sqrtl(gsl_matrix_get(covariance, j, j) * scale);
    const long double sigma =
        element == kCouplingIndex ? (1 - value * value) * sigma_x : value * sigma_x;
    result.elements.push_back({std::string(kElementItems[element]), value, sigma});
  }
  result.rms = CurrentRms(run, w);
  result.rms_share = result.rms / run.peak;
}

// The elements' names in the texts on the result, and the loop each belongs to (0 for k12).
std::string LabelOf(int element) {
  return std::string(Info(kElements[element].edit).label);
}

int LoopOf(int element) {
  return element == kCouplingIndex ? 0 : element < 3 ? 1 : 2;
}

// The order in which a text names elements: by loop, L before C before R, k12 last.
constexpr std::array<int, kElementCount> kNamingOrder = {1, 0, 2, 4, 3, 5, 6};

// "A", "A and B", "A, B and C".
std::string ListText(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// "a VC1 capture", "an IL1 capture".
std::string CaptureText(const FitRun& run) {
  const std::string name(TraceChannelName(run.channel));
  return (name[0] == 'I' ? "an " : "a ") + name + " capture";
}

// The capture of the other loop to suggest for elements all of one loop that the capture's
// own loop does not show, or "" (VC1 and IL1 are the primary's, VC2 and IL2 the secondary's).
std::string OtherCapture(const FitRun& run, const std::vector<int>& elements) {
  const int captured = run.channel == 1 || run.channel == 3 ? 1 : 2;
  for (const int element : elements) {
    if (LoopOf(element) != 3 - captured) return "";
  }
  return captured == 1 ? ", or use a VC2 capture" : ", or use an IL1 capture";
}

// The directions of the fitted parameters that hardly move the residuals: the right singular
// vectors of the Jacobian at the workspace's point whose singular values lie below
// kFitNullShare of the largest.
std::vector<std::vector<double>> NullDirections(const FitRun& run,
                                                gsl_multifit_nlinear_workspace* w) {
  FpuFlagsKept kept;
  const size_t n = run.used, p = run.p;
  std::vector<double> a(n * p), q(p * p), s(p);
  const gsl_matrix* jacobian = gsl_multifit_nlinear_jac(w);
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < p; ++j) a[k * p + j] = gsl_matrix_get(jacobian, k, j);
  gsl_matrix_view a_view = gsl_matrix_view_array(a.data(), n, p);
  gsl_matrix_view q_view = gsl_matrix_view_array(q.data(), p, p);
  gsl_vector_view s_view = gsl_vector_view_array(s.data(), p);
  std::vector<std::vector<double>> directions;
  if (gsl_linalg_SV_decomp_jacobi(&a_view.matrix, &q_view.matrix, &s_view.vector) != GSL_SUCCESS)
    return directions;
  const double largest = *std::max_element(s.begin(), s.end());
  for (size_t i = 0; i < p; ++i) {
    if (!(s[i] > kFitNullShare * largest)) {
      std::vector<double> v(p);
      for (size_t j = 0; j < p; ++j) v[j] = q[j * p + i];
      directions.push_back(std::move(v));
    }
  }
  return directions;
}

// A component of a null direction below this share of its largest one leaves its element out
// of it; components within this share of each other count as equal in magnitude.
constexpr double kComponentShare = 0.05;

// The sentence on the elements a set of null directions moves, which it adds to named, or ""
// when named holds them all already. One direction whose components are +-1 up to scale over
// C, L and R keeps every product or ratio of the first element named with another constant
// (ln of one plus or minus ln of the other), and those are what the capture determines; other
// directions leave "only combinations of them".
std::string NullDirectionProblem(const FitRun& run,
                                 const std::vector<std::vector<double>>& directions,
                                 std::vector<int>& named) {
  std::vector<double> magnitude(run.p, 0);
  for (const std::vector<double>& v : directions) {
    double largest = 0;
    for (const double c : v) largest = std::max(largest, std::fabs(c));
    for (size_t j = 0; j < run.p; ++j)
      magnitude[j] = std::max(magnitude[j], std::fabs(v[j]) / largest);
  }
  std::vector<size_t> involved;  // indices into the fitted parameters, in naming order
  for (const int element : kNamingOrder) {
    for (size_t j = 0; j < run.p; ++j) {
      if (run.fitted[j] == element && magnitude[j] >= kComponentShare) involved.push_back(j);
    }
  }
  std::vector<std::string> names;
  std::vector<int> elements;
  bool unit_components = directions.size() == 1;
  for (const size_t j : involved) {
    elements.push_back(run.fitted[j]);
    names.push_back(LabelOf(run.fitted[j]));
    const double c = std::fabs(directions[0][j]) / std::fabs(directions[0][involved[0]]);
    unit_components =
        unit_components && run.fitted[j] != kCouplingIndex && std::fabs(c - 1) <= kComponentShare;
  }
  // Directions along elements already at their bounds only, where the change of variables has
  // no slope left, tell nothing more.
  if (std::all_of(elements.begin(), elements.end(), [&](int element) {
        return std::find(named.begin(), named.end(), element) != named.end();
      }))
    return "";
  named.insert(named.end(), elements.begin(), elements.end());
  const std::string capture = CaptureText(run);
  const std::string other = OtherCapture(run, elements);
  if (names.size() == 1)
    return names[0] + " is not determined by " + capture +
           ": it hardly moves the model. Leave it out of the fit" + other + ".";
  std::string text = ListText(names) + " are not determined separately by " + capture + ": only ";
  if (unit_components) {
    const std::vector<double>& v = directions[0];
    const double first = v[involved[0]];
    std::vector<std::string> combinations;
    for (size_t i = 1; i < involved.size(); ++i) {
      combinations.push_back((v[involved[i]] * first < 0) ? names[0] + "\xB7" + names[i]
                                                          : names[i] + "/" + names[0]);
    }
    text += ListText(combinations) + (combinations.size() == 1 ? " is. " : " are. ");
  } else {
    text += "combinations of them are. ";
  }
  if (directions.size() > 1) {
    text += "Fit fewer of them";
  } else {
    text += names.size() == 2 ? "Fit one of them" : "Leave one of them out of the fit";
  }
  return text + other + ".";
}

// What keeps a fit's values from being used, into result: the model not matching the capture,
// elements at the bounds of their parameters, directions the capture does not determine, and
// uncertainties larger than the values. At a stopped fit's point, which is no minimum, the
// residual and the uncertainties it scales tell nothing: only the bounds and the Jacobian count.
void Examine(const FitRun& run, gsl_multifit_nlinear_workspace* w, FitResult& result) {
  const bool at_minimum = !result.stopped;
  if (at_minimum && !(result.rms_share <= kFitMismatchShare)) {
    result.matches = false;
    result.problems.push_back("The model does not match the capture: the RMS residual is " +
                              ShortText(result.rms_share * 100, 3) +
                              " % of the trace's peak, more than " +
                              ShortText(kFitMismatchShare * 100, 3) +
                              " %. Check the trace's quantity, scale and time of the trigger.");
  }
  std::vector<int> named;
  const std::string capture = CaptureText(run);
  for (size_t j = 0; j < run.p; ++j) {
    const int element = run.fitted[j];
    const long double value = result.elements[j].value;
    const std::string label = LabelOf(element);
    if (element == kCouplingIndex) {
      if (!(fabsl(value) <= kFitCouplingBound)) {
        named.push_back(element);
        result.problems.push_back(label + " ended at its bound (" + CompactText(value) +
                                  "): the capture does not determine it.");
      }
      continue;
    }
    const long double ratio = value / run.inputs[element];
    if (!(ratio <= kFitRunOffFactor && ratio >= 1 / kFitRunOffFactor)) {
      named.push_back(element);
      result.problems.push_back(
          label + " ran off to " + ShortText(value, 3) + kElements[element].unit +
          (ratio > 1 ? ", more than " : ", less than 1/") + CompactText(kFitRunOffFactor) +
          (ratio > 1 ? " times" : " of") + " its start: the capture does not determine it.");
    }
  }
  const std::vector<std::vector<double>> directions = NullDirections(run, w);
  if (!directions.empty()) {
    std::string problem = NullDirectionProblem(run, directions, named);
    if (!problem.empty()) result.problems.push_back(std::move(problem));
  }
  if (at_minimum) {
    for (size_t j = 0; j < run.p; ++j) {
      const int element = run.fitted[j];
      const FittedElement& e = result.elements[j];
      if (std::find(named.begin(), named.end(), element) != named.end()) continue;
      if (e.sigma <= fabsl(e.value)) continue;
      named.push_back(element);
      result.problems.push_back(LabelOf(element) + " is not determined by " + capture +
                                ": its uncertainty " + ShortText(e.sigma, 2) +
                                kElements[element].unit + " is larger than its value " +
                                ShortText(e.value, 3) + kElements[element].unit + ".");
    }
  }
  result.determined = named.empty();
  result.accepted = result.determined && result.matches;
}

// Writes the fitted values into their fields as the design dialog writes fields, in list
// order, and asks for a repaint.
void WriteBack(const FitRun& run, const FitResult& result) {
  CheckFpu();
  Platform& platform = ThePlatform();
  for (size_t j = 0; j < run.p; ++j) {
    platform.SetEditText(kElements[run.fitted[j]].edit, CompactText(result.elements[j].value));
  }
  platform.RequestRepaint();
}

// The block's lines after the heading: each element's value as its field shows it with its
// uncertainty, then the RMS residual in the trace's unit and as a share of its peak.
void LogResult(const FitRun& run, const FitResult& result) {
  for (size_t j = 0; j < run.p; ++j) {
    const FittedElement& e = result.elements[j];
    Log(e.name + " = " + CompactText(e.value) + " \xB1 " + ShortText(e.sigma, 2) +
        kElements[run.fitted[j]].unit);
  }
  Log("RMS residual " + PrefixedText(result.rms, TraceUnit(run.channel)) + ", " +
      ShortText(result.rms_share * 100, 3) + " % of the trace's peak");
}

// The stages of a fit: the first eighth of the points, then a quarter, a half and all of them,
// each starting where the one before ended. A ringing capture's phase drifts with any error of
// the frequencies, so over all the points a start 30 % off in k12 lies among side minima; over
// the first cycles the drift is small, and the early stages find the frequencies. The decay
// that sets the resistances hardly shows there, and a resistance the points hardly see drifts
// with their noise, so the early stages hold R1 and R2; with nothing else to fit, there are
// none. A stage has at least 10 points for each fitted element (all when there are fewer).
std::vector<size_t> StageSizes(const FitRun& run) {
  const size_t n = run.n(), p = run.p;
  bool frequencies = false;
  for (size_t j = 0; j < p; ++j) frequencies = frequencies || !IsResistance(run.fitted[j]);
  std::vector<size_t> sizes;
  for (size_t share : {8, 4, 2, 1}) {
    if (!frequencies && share != 1) continue;
    const size_t size = std::max(n / share, std::min(n, 10 * p));
    if (sizes.empty() || size > sizes.back()) sizes.push_back(size);
  }
  return sizes;
}

// GSL's start at x: the residuals and the Jacobian there.
int StartGsl(FitRun& run, gsl_multifit_nlinear_workspace* w, gsl_multifit_nlinear_fdf& fdf,
             const gsl_vector& x) {
  run.cache_valid = false;
  const int status = gsl_multifit_nlinear_init(&x, &fdf, w);
  if (run.failure) std::rethrow_exception(run.failure);
  return status;
}

enum class StageEnd { kConverged, kNotConverged, kStopped, kLimit };

// One stage over the first run.used points from x, which receives where it ends: iterations
// until the stage has converged by the tolerances, Stop, a failure or the fit's iteration
// limit, with an event point after each iteration.
StageEnd RunStage(FitRun& run, gsl_multifit_nlinear_workspace* w, gsl_multifit_nlinear_fdf& fdf,
                  std::vector<double>& x, const Tolerances& tolerances) {
  gsl_vector_view start = gsl_vector_view_array(x.data(), run.p);
  if (StartGsl(run, w, fdf, start.vector) != GSL_SUCCESS)
    return run.stopped ? StageEnd::kStopped : StageEnd::kNotConverged;
  run.rms = CurrentRms(run, w);
  const gsl_vector* position = gsl_multifit_nlinear_position(w);
  for (;;) {
    if (run.iterations >= FitIterationLimit) return StageEnd::kLimit;
    const int64_t evaluations = run.evaluations, faulted = run.faulted;
    const int status = gsl_multifit_nlinear_iterate(w);
    if (run.failure) std::rethrow_exception(run.failure);
    if (run.stopped) return StageEnd::kStopped;  // inside the iteration: x is the best so far
    ++run.iterations;
    std::copy(position->data, position->data + run.p, x.begin());
    // No step reduced the sum (GSL_ENOPROG): where some trial could be evaluated, the point is
    // a minimum as far as the steps can tell, and GSL's test says so by the last, tiny step.
    const bool all_faulted = run.faulted - faulted == run.evaluations - evaluations;
    if (status != GSL_SUCCESS && (status != GSL_ENOPROG || all_faulted))
      return StageEnd::kNotConverged;
    const long double before = run.rms;
    run.rms = CurrentRms(run, w);
    int info = 0;
    if (gsl_multifit_nlinear_test(tolerances.step, kGradientTolerance, kResidualTolerance, &info,
                                  w) == GSL_SUCCESS)
      return StageEnd::kConverged;
    // GSL 2.7's test leaves the sum of squares out: a sum that no longer falls has converged,
    // also where the capture leaves a combination of the elements undetermined.
    if (before * before - run.rms * run.rms <= tolerances.sum * run.rms * run.rms)
      return StageEnd::kConverged;
    LetEventsThrough(run);
    if (StopRequested) {
      run.stopped = true;
      return StageEnd::kStopped;
    }
  }
}

// The fit's inputs from the fields, the list and the loaded trace, its storage, and the start's
// parameters, checked as the command's start; returns the trace's source for the log.
std::string Prepare(FitRun& run, std::vector<double>& x) {
  const MeasuredTrace* trace = TheMeasuredTrace();
  if (trace == nullptr) throw CommandError("No measured trace is loaded: load one to fit it");
  ReadSelection(run);
  ListTerms = false;
  ReadParameters();
  run.inputs = CurrentInputs();
  TakePoints(run, *trace);
  x = StartParameters(run);
  const size_t n = run.n(), p = run.p;
  run.cached_x.assign(p, 0);
  run.stepped_x.assign(p, 0);
  run.cached.assign(n, 0);
  run.stepped.assign(n, 0);
  run.jacobian.assign(n * p, 0);
  CheckStart(run, x);
  return trace->source;  // a copy: the trace may be replaced while events run
}

// The callbacks GSL evaluates the fit by.
gsl_multifit_nlinear_fdf Callbacks(FitRun& run) {
  gsl_multifit_nlinear_fdf fdf{};
  fdf.f = &Residuals;
  fdf.df = &Jacobian;
  fdf.fvv = nullptr;  // GSL's finite difference along the step, for the acceleration
  fdf.n = run.n();
  fdf.p = run.p;
  fdf.params = &run;
  return fdf;
}

// The stages in turn from x, with Stop enabled and the progress shown while they run; whether
// the last one converged.
bool RunStages(FitRun& run, gsl_multifit_nlinear_workspace* w, gsl_multifit_nlinear_fdf& fdf,
               std::vector<double>& x) {
  StopRequested = false;
  CheckFpu();
  ThePlatform().SetButtonEnabled(Button::Bstop, true);
  const FitShown shown;
  run.events_at = ThePlatform().MonotonicMs();
  const std::vector<size_t> stages = StageSizes(run);
  for (size_t stage = 0; stage < stages.size() && !run.stopped; ++stage) {
    const bool last = stage + 1 == stages.size();
    run.used = stages[stage];
    run.hold_resistances = !last;
    const StageEnd end = RunStage(run, w, fdf, x, last ? kLastStage : kEarlyStage);
    if (end == StageEnd::kLimit) return false;
    if (last) return end == StageEnd::kConverged;
  }
  return false;
}

// Whether a stopped fit's values so far, evaluated over all the points without events, beat
// the start; the workspace then holds their residuals and Jacobian.
bool StoppedBetterThanStart(FitRun& run, gsl_multifit_nlinear_workspace* w,
                            gsl_multifit_nlinear_fdf& fdf, std::vector<double>& x) {
  if (run.iterations == 0) return false;
  run.stopped = false;
  run.quiet = true;
  run.used = run.n();
  run.hold_resistances = false;
  gsl_vector_view best = gsl_vector_view_array(x.data(), run.p);
  const bool better =
      StartGsl(run, w, fdf, best.vector) == GSL_SUCCESS && CurrentRms(run, w) < run.start_rms;
  run.stopped = true;
  return better;
}

// The parameter set and the analysis data at the fitted values when they are used, or back at
// the start's, and the log block; used values go into their fields. Values that are not used
// are logged as found, then why, and the fields stay.
void Conclude(FitRun& run, const FitResult& result, const std::vector<double>& x, bool fitted,
              const std::string& source) {
  if (result.accepted) {
    StoreTrial(run, x.data());
  } else {
    StoreInputs(run.inputs);
  }
  ClearFpu();     // what GSL's arithmetic left is no fault of the circuit's
  SilentBuild();  // the analysis data are those of the parameter set again
  Log(Heading(run, source));
  if (fitted) LogResult(run, result);
  if (result.accepted) {
    WriteBack(run, result);
    if (result.stopped) Log("Fit stopped: the best values so far are in the fields");
  } else if (fitted) {
    for (const std::string& problem : result.problems) Log(problem);
    Log("The fit is not used: the fields are unchanged");
  } else if (result.stopped) {
    Log("Fit stopped before it improved on the fields: they are unchanged");
  } else {
    Log("The fit did not converge: the fields are unchanged");
  }
}

}  // namespace

const FitResult& LastFit() {
  return last_fit;
}

void FitToMeasurement() {
  last_fit = FitResult{};
  FitRun run;
  std::vector<double> x;
  const std::string source = Prepare(run, x);
  const GslErrorsReturned errors_returned;
  const Workspace workspace(run.n(), run.p);
  gsl_multifit_nlinear_fdf fdf = Callbacks(run);
  const bool converged = RunStages(run, workspace.get(), fdf, x);

  FitResult result;
  result.stopped = run.stopped;
  result.converged = converged && !run.stopped;
  result.points = int64_t(run.n());
  result.iterations = run.iterations;
  result.channel = std::string(TraceChannelName(run.channel));
  result.source = source;
  const bool fitted =
      result.converged || (run.stopped && StoppedBetterThanStart(run, workspace.get(), fdf, x));
  result.faulted_points = run.faulted;
  if (fitted) {
    FillResult(run, workspace.get(), result);
    Examine(run, workspace.get(), result);
  }
  Conclude(run, result, x, fitted, source);
  last_fit = result;
}

}  // namespace quibrex
