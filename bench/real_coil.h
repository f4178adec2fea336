// The geometry benchmarks' real-sized coil: a 1000-turn secondary on a 160 mm form with a
// toroid, and a flat 15-turn primary tapped at 12.5 turns, its C2 by the field solution or by
// the tables.
#pragma once

#include "geometry/coil_description.h"

namespace quibrex::bench {

inline geometry::CoilDescription RealCoil(bool field) {
  geometry::CoilDescription d;
  const char* lines[][2] = {
      {"SecondaryDiameter", "160mm"}, {"SecondaryHeight", "0.6"}, {"SecondaryTurns", "1000"},
      {"SecondaryWire", "0.5mm"},     {"SecondaryBase", "0.5m"},  {"Topload", "toroid"},
      {"ToploadDiameter", "0.6"},     {"ToploadTube", "15cm"},    {"ToploadHeight", "0.1"},
      {"PrimaryInner", "0.22"},       {"PrimaryPitch", "15mm"},   {"PrimaryConductor", "6.35mm"},
      {"PrimaryTurns", "15"},         {"PrimaryTap", "12.5"},     {"PrimaryLeads", "1"},
  };
  for (const auto& line : lines) geometry::AssignDescription(d, line[0], line[1]);
  geometry::AssignDescription(d, "Capacitance", field ? "field" : "table");
  return d;
}

}  // namespace quibrex::bench
