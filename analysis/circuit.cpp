#include "analysis/circuit.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "analysis/checked_ops.h"
#include "analysis/expansion.h"
#include "analysis/roots.h"
#include "analysis/spark_gap.h"
#include "app/fpu.h"
#include "app/parameters.h"
#include "app/platform.h"

namespace quibrex {

constinit thread_local long double Delta, TimeScale;
constinit thread_local int32_t DenDegree;
constinit thread_local long double Den[6];
constinit thread_local long double PoleRe[7], PoleIm[7];
namespace {
// The program's one storage of the outputs and the sample times, until a thread takes its own.
OutputChannel program_outputs[5];
long double program_time_axis[kMaxSamples + 1];
}  // namespace
constinit thread_local OutputChannel* Outputs = program_outputs;
constinit thread_local long double* TimeAxis = program_time_axis;
constinit thread_local bool CircuitBuilt;

namespace {

// The elements multiplied by TimeScale; the resistances stay as they are.
struct ScaledElements {
  long double c1, c2, l1, l2;
};

// Each formula below is evaluated by Value<kEachChecked>: with kEachChecked by Evaluated, so that
// a fault ends the build at the first faulting operation and nothing is stored from a formula
// that faulted; without, plainly, the flags being read once after all of them.
template <bool kEachChecked, class Formula>
long double Value(Formula formula) {
  if constexpr (kEachChecked) {
    return Evaluated(formula);
  } else {
    return formula([](long double x) { return Traced<false>{x}; }).v;
  }
}

// x truncated toward zero, as the x87 unit converts it to 32 bits: a value whose integer part
// does not fit (an infinity, a NaN, or beyond the 32-bit range) raises the invalid flag and gives
// -2^31, the unit's "integer indefinite", without the conversion that C++ leaves undefined there.
// The comparisons are quiet: a NaN raises only the flag raised here.
int32_t TruncatedToInt32(long double x) {
  if (std::isgreater(x, -2147483649.0L) && std::isless(x, 2147483648.0L))
    return static_cast<int32_t>(x);
  std::feraiseexcept(FE_INVALID);
  return std::numeric_limits<int32_t>::min();
}

// Delta, then TimeScale: q^(-1/4) for q = Delta*L1*L2*C1*C2, truncated to a power of ten 10^n
// (n = log10 truncated toward zero) computed as exp(n ln 10).
template <bool kEachChecked>
void Normalise() {
  Delta = Value<kEachChecked>([](auto v) { return v(1) - v(K12) * v(K12); });
  const long double q =
      Value<kEachChecked>([](auto v) { return v(Delta) * v(L1) * v(L2) * v(C1) * v(C2); });
  TimeScale = Value<kEachChecked>([&](auto v) { return Sqrt(v(q)); });
  TimeScale = Value<kEachChecked>([](auto v) { return v(1) / Sqrt(v(TimeScale)); });
  const long double decades =
      Value<kEachChecked>([](auto v) { return Log(v(TimeScale)) / Log(v(10)); });
  const int32_t n = TruncatedToInt32(decades);
  TimeScale = Value<kEachChecked>([&](auto v) { return Exp(v(n) * Log(v(10))); });
}

// The elements multiplied by TimeScale.
template <bool kEachChecked>
ScaledElements Scale() {
  return {Value<kEachChecked>([](auto v) { return v(C1) * v(TimeScale); }),
          Value<kEachChecked>([](auto v) { return v(C2) * v(TimeScale); }),
          Value<kEachChecked>([](auto v) { return v(L1) * v(TimeScale); }),
          Value<kEachChecked>([](auto v) { return v(L2) * v(TimeScale); })};
}

// The monic quartic D, the determinant of the two loop equations over l1*l2*c1*c2*Delta.
template <bool kEachChecked>
void BuildDenominator(const ScaledElements& e) {
  DenDegree = 4;
  Den[0] = Value<kEachChecked>(
      [&](auto v) { return (v(1) / (v(e.l1) * v(e.l2) * v(e.c1) * v(e.c2))) / v(Delta); });
  Den[1] = Value<kEachChecked>([&](auto v) {
    return (v(R2) / (v(e.l2) * v(e.l1) * v(e.c1)) + v(R1) / (v(e.l1) * v(e.l2) * v(e.c2))) /
           v(Delta);
  });
  Den[2] = Value<kEachChecked>([&](auto v) {
    return (v(1) / (v(e.l1) * v(e.c1)) + v(1) / (v(e.l2) * v(e.c2)) +
            v(R1) * v(R2) / (v(e.l1) * v(e.l2))) /
           v(Delta);
  });
  Den[3] =
      Value<kEachChecked>([&](auto v) { return (v(R1) / v(e.l1) + v(R2) / v(e.l2)) / v(Delta); });
  Den[4] = 1;
}

// Sets the name, trace colour and width of output i.
void Describe(int32_t i, std::string_view name, uint32_t color, int32_t pen_width) {
  Outputs[i].Name = name;
  Outputs[i].Color = color;
  Outputs[i].PenWidth = pen_width;
}

// Numerators and gains of VC1, VC2, IL1 (times RFactor) and IL2 (times RFactor).
template <bool kEachChecked>
void BuildNumerators(const ScaledElements& e) {
  OutputChannel& vc1 = Outputs[1];
  vc1.NumDegree = 3;
  vc1.Num[0] = Value<kEachChecked>(
      [&](auto v) { return (v(R1) / (v(e.l1) * v(e.l2) * v(e.c2))) / v(Delta); });
  vc1.Num[1] = Value<kEachChecked>([&](auto v) {
    return (v(1) / (v(e.l2) * v(e.c2)) + v(R1) * v(R2) / (v(e.l1) * v(e.l2))) / v(Delta);
  });
  vc1.Num[2] =
      Value<kEachChecked>([&](auto v) { return (v(R1) / v(e.l1) + v(R2) / v(e.l2)) / v(Delta); });
  vc1.Num[3] = 1;
  vc1.Gain = Vc10;
  Describe(1, "VC1", Rgb(255, 255, 0), 2);

  OutputChannel& vc2 = Outputs[2];
  vc2.NumDegree = 1;
  vc2.Num[0] = 0;
  vc2.Num[1] = 1;
  vc2.Gain = Value<kEachChecked>(
      [&](auto v) { return ((v(Vc10) * v(K12)) / v(e.c2)) / Sqrt(v(e.l1) * v(e.l2)) / v(Delta); });
  Describe(2, "VC2", Rgb(255, 0, 0), 2);

  OutputChannel& il1 = Outputs[3];
  il1.NumDegree = 2;
  il1.Num[0] = Value<kEachChecked>([&](auto v) { return v(1) / (v(e.l2) * v(e.c2)); });
  il1.Num[1] = Value<kEachChecked>([&](auto v) { return v(R2) / v(e.l2); });
  il1.Num[2] = 1;
  il1.Gain =
      Value<kEachChecked>([&](auto v) { return ((v(Vc10) / v(e.l1)) / v(Delta)) * v(RFactor); });
  Describe(3, "IL1", Rgb(0, 255, 0), 1);

  OutputChannel& il2 = Outputs[4];
  il2.NumDegree = 2;
  il2.Num[0] = 0;
  il2.Num[1] = 0;
  il2.Num[2] = 1;
  il2.Gain = Value<kEachChecked>([&](auto v) {
    return ((-v(Vc10) * v(K12)) / Sqrt(v(e.l1) * v(e.l2)) / v(Delta)) * v(RFactor);
  });
  Describe(4, "IL2", Rgb(0, 255, 255), 1);
}

// Delta, TimeScale, Den and the four network functions, each formula evaluated as
// Value<kEachChecked> evaluates it.
template <bool kEachChecked>
void FormNetworkFunctions() {
  Normalise<kEachChecked>();
  const ScaledElements e = Scale<kEachChecked>();
  BuildDenominator<kEachChecked>(e);
  BuildNumerators<kEachChecked>(e);
}

// What FormNetworkFunctions stores, copied as bytes (an extended value copied as a value goes
// through the x87 unit, slowly).
struct NetworkFunctions {
  unsigned char delta[sizeof Delta], time_scale[sizeof TimeScale];
  unsigned char den_degree[sizeof DenDegree], den[sizeof Den];
  struct {
    unsigned char num_degree[sizeof(int32_t)], num[sizeof Outputs[1].Num];
    unsigned char gain[sizeof(long double)];
    std::string_view name;
    uint32_t color;
    int32_t pen_width;
  } outputs[5];
};

NetworkFunctions StoredFunctions() {
  NetworkFunctions f;
  std::memcpy(f.delta, &Delta, sizeof Delta);
  std::memcpy(f.time_scale, &TimeScale, sizeof TimeScale);
  std::memcpy(f.den_degree, &DenDegree, sizeof DenDegree);
  std::memcpy(f.den, Den, sizeof Den);
  for (int i = 1; i <= 4; ++i) {
    const OutputChannel& out = Outputs[i];
    std::memcpy(f.outputs[i].num_degree, &out.NumDegree, sizeof out.NumDegree);
    std::memcpy(f.outputs[i].num, out.Num, sizeof out.Num);
    std::memcpy(f.outputs[i].gain, &out.Gain, sizeof out.Gain);
    f.outputs[i].name = out.Name;
    f.outputs[i].color = out.Color;
    f.outputs[i].pen_width = out.PenWidth;
  }
  return f;
}

void Store(const NetworkFunctions& f) {
  std::memcpy(&Delta, f.delta, sizeof Delta);
  std::memcpy(&TimeScale, f.time_scale, sizeof TimeScale);
  std::memcpy(&DenDegree, f.den_degree, sizeof DenDegree);
  std::memcpy(Den, f.den, sizeof Den);
  for (int i = 1; i <= 4; ++i) {
    OutputChannel& out = Outputs[i];
    std::memcpy(&out.NumDegree, f.outputs[i].num_degree, sizeof out.NumDegree);
    std::memcpy(out.Num, f.outputs[i].num, sizeof out.Num);
    std::memcpy(&out.Gain, f.outputs[i].gain, sizeof out.Gain);
    out.Name = f.outputs[i].name;
    out.Color = f.outputs[i].color;
    out.PenWidth = f.outputs[i].pen_width;
  }
}

}  // namespace

void BuildCircuit() {
  CircuitBuilt = false;
  GapPiecewise = false;
  // The network functions with one flag check for all their formulas, which have no effect
  // between them but their stores. When it shows a fault, the stores are undone and the
  // formulas run again from the flags as they were, each checked as it is stored, so that the
  // build ends at the first faulting formula with only the formulas before it stored.
  const NetworkFunctions before = StoredFunctions();
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
  FormNetworkFunctions<false>();
  if (FaultFlagged()) {
    Store(before);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    FormNetworkFunctions<true>();
  }
  FindRoots(DenDegree, Den, PoleRe, PoleIm);
  ExpandOutputs();
  BuildGapResponse();
  CircuitBuilt = true;
}

void TakeOwnCircuitStorage() {
  struct Storage {
    OutputChannel outputs[5];
    long double time_axis[kMaxSamples + 1];
  };
  thread_local const std::unique_ptr<Storage> own(new Storage());
  Outputs = own->outputs;
  TimeAxis = own->time_axis;
}

}  // namespace quibrex
