// Synthetic scope captures for the window tests and the screenshots: the independent reference
// solution sampled at a scope's rate, with Gaussian noise from a fixed seed, written as the CSV
// text a scope saves.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "reference_circuit.h"

namespace quibrex::test {

// A capture in the model's units: times (s) and values (V or A, currents without RFactor).
struct Capture {
  std::vector<long double> t, v;
};

// Normal deviates by Box-Muller over a 64-bit linear congruential generator: the same numbers
// on every machine for one seed.
class Gaussian {
 public:
  explicit Gaussian(uint64_t seed) : state_(seed) {}
  long double Next() {
    const long double u1 = Uniform(), u2 = Uniform();
    return sqrtl(-2 * logl(u1)) * cosl(2 * 3.14159265358979323846264338327950288L * u2);
  }

 private:
  // Uniform in (0, 1), never 0.
  long double Uniform() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return (static_cast<long double>(state_ >> 11) + 0.5L) * 0x1p-53L;
  }
  uint64_t state_;
};

// The value of output channel (1 VC1, 2 VC2, 3 IL1, 4 IL2) at a reference state.
inline long double ChannelValue(const reference::State& s, int channel) {
  switch (channel) {
    case 1:
      return s.vc1;
    case 2:
      return s.vc2;
    case 3:
      return s.il1;
    default:
      return s.il2;
  }
}

// count samples of channel from t = 0 to t_end inclusive for the elements, each with Gaussian
// noise of noise_share times the capture's largest magnitude added.
inline Capture SyntheticCapture(const reference::Elements& elements, int channel, int count,
                                long double t_end, long double noise_share = 0, uint64_t seed = 1) {
  Capture capture;
  long double largest = 0;
  for (const reference::State& s : reference::Circuit(elements).Trajectory(0, t_end, count)) {
    capture.t.push_back(s.t);
    capture.v.push_back(ChannelValue(s, channel));
    largest = std::max(largest, fabsl(capture.v.back()));
  }
  Gaussian noise(seed);
  if (noise_share > 0) {
    for (long double& v : capture.v) v += noise_share * largest * noise.Next();
  }
  return capture;
}

// The capture as a scope's CSV: a header line, then "time,value" rows of the file's units,
// file time = t + offset and file value = v / scale, with 17 significant digits.
inline QByteArray CaptureText(const Capture& capture, long double scale, long double offset,
                              const char* header = "Time (s),Channel 1") {
  QByteArray text = QByteArray(header) + "\n";
  char row[80];
  for (size_t k = 0; k < capture.t.size(); ++k) {
    std::snprintf(row, sizeof row, "%.17Lg,%.17Lg\n", capture.t[k] + offset, capture.v[k] / scale);
    text += row;
  }
  return text;
}

// Writes bytes into the file at path; false when that fails.
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace quibrex::test
