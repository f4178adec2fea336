// The "Drive" block of the report and its figures, when the last build is a driven coil's
// (Driven): the burst, its currents and voltages, the energy from and back to the bus.
#pragma once

#include <cstdint>

namespace quibrex {

struct DriveFigures {
  int32_t half_cycles;           // of the burst, within the run
  bool burst_ended;              // within the run
  long double burst_end;         // s; the run's end when the burst goes on past it
  long double mean_frequency;    // half_cycles / (2 burst's length) (Hz)
  int32_t mode_count;            // the oscillating coupled modes, 0..2
  bool lower_mode;               // the mean frequency is nearer the lower mode in ratio
  long double mode_frequency;    // that mode's frequency (Hz)
  long double peak_il1;          // the burst's largest |IL1| (A)
  long double peak_il1_time;     // s
  bool limit_reached;            // |IL1| reached CurrentLimit within the run
  long double limit_time;        // s
  long double peak_vc1;          // the largest |VC1| within the run (V)
  long double rms_ic1;           // the tank's RMS current over the burst (A)
  long double peak_vc2;          // the largest |VC2| in the burst (V)
  long double peak_vc2_time;     // s
  long double switch_current;    // the largest |IL1| at a switching (A), 0 at zero lead
  long double from_bus, to_bus;  // J, within the run
  bool diodes_ended;             // the diodes stop for good within the run
  long double diodes_end;        // s
};

// The figures of the last build's driven response. Valid when Driven.
DriveFigures DriveReportFigures();

// Logs the block: "Drive:", the burst's half-cycles, end, mean frequency and nearest mode, the
// largest |IL1| and the limit's trip, the largest |VC1| and the RMS current, the largest |VC2| in
// the burst, the largest switching current, the energies, and the diodes' end when within the
// run.
void ReportDrive();

// The figures ReportDrive last logged (muted or not), for the JSON and a sweep's row, which
// follow the report's analysis: computed once a build.
const DriveFigures& LastDriveFigures();

}  // namespace quibrex
