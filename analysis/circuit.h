// The normalised network functions of the coupled circuit and the data the analysis shares.
//
// Each response VC1, VC2, IL1, IL2 is Gain*N(s)/D(s) in the frequency s normalised by
// TimeScale, over one monic quartic D. Everything here is static storage, rewritten by each
// build, and each thread has its own (a sweep computes its rows on several threads); coefficient
// arrays are indexed from 0 (lowest power first), poles, terms and samples from 1.
#pragma once

#include <cstdint>
#include <string_view>

namespace quibrex {

inline constexpr int kMaxSamples = 10000;

// What a term of an output's expansion stands for.
enum class TermKind : uint8_t {
  RealPole,     // ResRe/(s - p)^Order at a real pole p
  ComplexPole,  // (ResRe + j ResIm)/(s - p)^Order at a complex pole, carrying its conjugate's term
  Conjugate,    // the conjugate of the ComplexPole term Partner: adds nothing of its own
  Polynomial,   // ResRe s^Order, where N is not of lower degree than D
};

// One observed response: its network function, its expansion into time terms and what the
// last plot found in it.
struct OutputChannel {
  int32_t NumDegree;
  int32_t TermCount;
  int32_t LastX;
  int32_t LastY;
  int32_t PeakIndex;
  long double Gain;
  long double MaxValue;
  long double BestValue;
  long double AtPeak;
  long double Num[6];                    // 0..NumDegree
  long double ResRe[7];                  // 1..TermCount
  long double ResIm[7];                  // 1..TermCount
  std::string_view Name;                 // "VC1", "VC2", "IL1", "IL2"
  quibrex::TermKind TermKind[7];         // 1..TermCount
  int32_t Order[7];                      // 1..TermCount
  int32_t Partner[7];                    // 1..TermCount
  long double Samples[kMaxSamples + 1];  // 1..Points
  uint32_t Color;                        // red in the low byte, then green, then blue
  int32_t PenWidth;
};

extern constinit thread_local long double Delta;      // 1 - K12^2
extern constinit thread_local long double TimeScale;  // power of ten normalising frequency (1/s)
extern constinit thread_local int32_t DenDegree;      // always 4
extern constinit thread_local long double Den[6];     // 0..4, Den[4] = 1
extern constinit thread_local long double PoleRe[7];  // 1..DenDegree
extern constinit thread_local long double PoleIm[7];
// The outputs (5 of them: 1 VC1, 2 VC2, 3 IL1, 4 IL2) and the sample times of the last plot
// (kMaxSamples + 1 of them, 1..Points, s), the large part of the state: each thread points at
// the program's one storage, which a thread computing beside another takes its own of by
// TakeOwnCircuitStorage. Kept out of the threads' static storage, which the program's start
// and every thread zero whole.
extern constinit thread_local OutputChannel* Outputs;
extern constinit thread_local long double* TimeAxis;
extern constinit thread_local bool
    CircuitBuilt;  // the last BuildCircuit ran to its end: poles and terms are whole

// Gives the calling thread its own Outputs and TimeAxis, zeroed, freed when it ends: for a
// thread that computes beside others (a sweep's).
void TakeOwnCircuitStorage();

// Builds Den and the four network functions from the parameter set, finds the poles and
// expands every output into time terms (listing them in the log when ListTerms is set).
void BuildCircuit();

}  // namespace quibrex
