#include "geometry/element_fields.h"

#include <cstdio>

#include "app/fpu.h"
#include "app/log.h"
#include "app/number_format.h"
#include "app/parameters.h"

namespace quibrex::geometry {

namespace {

// A plain number of six significant digits, for the log.
std::string SixDigits(long double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%.6Lg", x);
  return text;
}

}  // namespace

std::array<ElementField, 6> ElementFieldValues(const CoilElements& e) {
  return {{{Edit::El1, e.L1},
           {Edit::Er1, e.R1},
           {Edit::Ec2, e.C2},
           {Edit::El2, e.L2},
           {Edit::Er2, e.R2},
           {Edit::Ek12, e.k12}}};
}

std::string TurnsText(long double turns) {
  char text[48];
  std::snprintf(text, sizeof text, "%.21Lg", turns);
  return text;
}

std::string SecondaryTapLine(const TapResult& found) {
  return "Tap tuned to the secondary (f1 = f2): " + SixDigits(found.tap) + " turns";
}

std::string ModeTapLine(const ModeTapResult& found, int32_t k, int32_t l) {
  return "Tap for mode " + IntText(k) + ":" + IntText(l) + ": " + SixDigits(found.tap) +
         " turns, L1 " + PrefixedText(found.mode_L1, "H", 6) + ", k12 " +
         SixDigits(found.elements.k12) + " (the mode needs " + SixDigits(found.mode_k12) + ")";
}

std::vector<std::string> GeometryLog(const CoilElements& e, const std::string& tap_line) {
  std::vector<std::string> lines{"Geometry:"};
  if (!tap_line.empty()) lines.push_back(tap_line);
  lines.push_back("L1: " + PrefixedText(e.L1, "H", 6));
  lines.push_back("L2: " + PrefixedText(e.L2, "H", 6));
  lines.push_back("M: " + PrefixedText(e.M, "H", 6));
  lines.push_back("k12: " + SixDigits(e.k12));
  lines.push_back("C2: " + PrefixedText(e.C2, "F", 6) + " (self " + PrefixedText(e.C_self, "F", 6) +
                  ", topload " + PrefixedText(e.C_topload, "F", 6) + ")");
  lines.push_back("R1: " + PrefixedText(e.R1, "ohm", 6) + " (DC " +
                  PrefixedText(e.R_dc_primary, "ohm", 6) + ")");
  lines.push_back("R2: " + PrefixedText(e.R2, "ohm", 6) + " (DC " +
                  PrefixedText(e.R_dc_secondary, "ohm", 6) + ")");
  lines.push_back("f1: " + PrefixedText(e.f1, "Hz", 6));
  lines.push_back("f2: " + PrefixedText(e.f2, "Hz", 6));
  lines.push_back("Primary tap: " + SixDigits(e.tap) + " turns");
  lines.push_back("Primary conductor: " + PrefixedText(e.wire_length_primary, "m", 6));
  lines.push_back("Secondary wire: " + PrefixedText(e.wire_length_secondary, "m", 6));
  return lines;
}

void ApplyElements(const CoilElements& e, const std::string& tap_line) {
  for (const std::string& line : GeometryLog(e, tap_line)) Log(line);
  CheckFpu();
  for (const ElementField& field : ElementFieldValues(e)) WriteFieldValue(field.edit, field.value);
  ThePlatform().RequestRepaint();
}

}  // namespace quibrex::geometry
