// Synthetic scope captures for the fit's tests and benchmarks, made by the quadruple-precision
// reference solution (never by the analysis under test): one output sampled at a scope's rate,
// optionally with Gaussian noise from a generator of its own, the same on every machine.
#pragma once

#include <cstdint>
#include <string>

#include "reference_circuit.h"
#include "results/measured_trace.h"

namespace quibrex::reference {

// Standard normal numbers by the Box-Muller transform on a 64-bit linear congruential
// generator (Knuth's MMIX constants): the same sequence for a seed everywhere.
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  long double Next();

 private:
  long double Uniform();  // in (0, 1], 53 bits
  uint64_t state_;
  bool has_spare_ = false;
  long double spare_ = 0;
};

// The fit's standard case: the default coil with R1 10 ohm and R2 300 ohm, whose IL1 rings
// down with clear beat notches over 40 us.
Elements LossyDefaultCoil();

// Output channel (volts and amperes) of the circuit at count
// instants from 0 to t_end, plus Gaussian noise whose deviation is noise_share of the largest
// noiseless magnitude. The trace's settings name the channel, scale 1, offset 0.
MeasuredTrace Capture(const Elements& elements, TraceChannel channel, long double t_end, int count,
                      long double noise_share = 0, uint64_t seed = 1);

// The capture as a CSV file's text: the header "t,value", then one row per point with 21
// significant digits.
std::string CaptureCsv(const MeasuredTrace& trace);

}  // namespace quibrex::reference
