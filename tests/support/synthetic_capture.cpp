#include "synthetic_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace quibrex::reference {

long double Noise::Uniform() {
  state_ = state_ * 6364136223846793005u + 1442695040888963407u;
  return (static_cast<long double>(state_ >> 11) + 1) * 0x1p-53L;
}

long double Noise::Next() {
  if (has_spare_) {
    has_spare_ = false;
    return spare_;
  }
  const long double radius = sqrtl(-2 * logl(Uniform()));
  const long double angle = 2 * std::numbers::pi_v<long double> * Uniform();
  spare_ = radius * sinl(angle);
  has_spare_ = true;
  return radius * cosl(angle);
}

Elements LossyDefaultCoil() {
  Elements e = DefaultElements();
  e.R1 = 10;
  e.R2 = 300;
  return e;
}

MeasuredTrace Capture(const Elements& elements, TraceChannel channel, long double t_end, int count,
                      long double noise_share, uint64_t seed) {
  MeasuredTrace trace;
  trace.settings.channel = channel;
  trace.source = "capture.csv";
  long double peak = 0;
  for (const State& s : Circuit(elements).Trajectory(0, t_end, count)) {
    const long double values[] = {0, s.vc1, s.vc2, s.il1, s.il2};
    trace.t.push_back(s.t);
    trace.v.push_back(values[OutputIndex(channel)]);
    peak = std::max(peak, fabsl(values[OutputIndex(channel)]));
  }
  Noise noise(seed);
  for (long double& v : trace.v) v += noise_share * peak * noise.Next();
  return trace;
}

std::string CaptureCsv(const MeasuredTrace& trace) {
  std::string text = "t,value\n";
  char row[96];
  for (size_t k = 0; k < trace.t.size(); ++k) {
    std::snprintf(row, sizeof row, "%.21Lg,%.21Lg\n", trace.t[k], trace.v[k]);
    text += row;
  }
  return text;
}

}  // namespace quibrex::reference
