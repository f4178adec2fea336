// PLACEHOLDER so that the tree links; replaced by the exact conversions.
#include "app/number_text.h"

#include <cstdio>
#include <cstdlib>

#include "app/fpu.h"

namespace quibrex {

long double ParseReal(std::string_view text, int32_t* error_pos) {
  std::string s(text);
  if (error_pos) *error_pos = 0;
  return s.empty() ? 0.0L : std::strtold(s.c_str(), nullptr);
}

int32_t ParseInt(std::string_view text, int32_t* error_pos) {
  std::string s(text);
  if (error_pos) *error_pos = 0;
  return s.empty() ? 0 : static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 0));
}

long double ParseRealField(std::string_view text, std::string_view) { return ParseReal(text); }
int32_t ParseIntField(std::string_view text, std::string_view) { return ParseInt(text); }

std::string RealText(long double x, int32_t width, int32_t decimals) {
  char buf[512];
  if (decimals < 0)
    std::snprintf(buf, sizeof buf, "%*.*LE", width, width > 9 ? width - 9 : 1, x);
  else
    std::snprintf(buf, sizeof buf, "%*.*Lf", width, decimals, x);
  return buf;
}

std::string CompactText(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15Lg", x);
  return buf;
}

std::string IntText(int32_t n) { return std::to_string(n); }

}  // namespace quibrex
