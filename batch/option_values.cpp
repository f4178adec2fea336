#include "batch/option_values.h"

#include <algorithm>
#include <cmath>

#include "app/ascii_text.h"
#include "app/controls.h"
#include "app/field_rules.h"
#include "app/fpu.h"
#include "app/parameters.h"
#include "app/text_encoding.h"
#include "batch/usage_error.h"

namespace quibrex {

namespace {

// The sign of an integer text (blanks around it ignored; decimal, or hexadecimal after "$", "x"
// or "0x", as the window's rule reads one) whose value lies beyond the 32-bit range: 1 above,
// -1 below, 0 for any other text. The window's rule reads such a text wrapped to 32 bits, or
// refuses it as not a number.
int BeyondInt32(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return 0;
  constexpr uint64_t kCap = uint64_t{1} << 32;
  uint64_t magnitude = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return 0;
    magnitude =
        std::min(magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit), kCap);
  }
  if (negative) return magnitude > uint64_t{1} << 31 ? -1 : 0;
  return magnitude > (uint64_t{1} << 31) - 1 ? 1 : 0;
}

// The element list item an --optimize name stands for; "k12" names the coupling as well.
int ElementIndex(std::string_view name) {
  const std::string lower = LowerCase(name);
  if (lower == "k12") return kCouplingIndex;
  for (size_t i = 0; i < kElementItems.size(); ++i) {
    if (lower == LowerCase(kElementItems[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

int32_t OptionInt(std::string_view text, const std::string& option, std::string_view label,
                  std::string_view example) {
  FpuFlagsKept keep;
  const std::string latin1 = Latin1FromUtf8(text);
  if (const int beyond = BeyondInt32(latin1); beyond != 0) {
    throw UsageError(option + ": " + std::string(label) +
                     (beyond > 0 ? " is too large" : " is too small"));
  }
  try {
    if (latin1.empty()) throw CommandError("\"\" is not a valid number for " + std::string(label));
    return ParseIntField(latin1, label, example);
  } catch (const CommandError& error) {
    throw UsageError(option + ": " + Utf8FromMessage(error.what()));
  }
}

long double OptionQuantity(std::string_view text, const std::string& option, std::string_view label,
                           Unit unit, std::string_view example) {
  FpuFlagsKept keep;
  const std::string latin1 = FieldTextFromUtf8(text);
  long double value;
  try {
    if (latin1.empty()) throw CommandError("\"\" is not a valid number for " + std::string(label));
    value = ParseQuantityField(latin1, label, unit, example);
  } catch (const CommandError& error) {
    throw UsageError(option + ": " + Utf8FromMessage(error.what()));
  }
  if (!std::isfinite(value))
    throw UsageError(option + ": " + std::string(text) + " is out of range");
  return value;
}

long double OptionReal(std::string_view text, const std::string& option, Edit field) {
  return OptionQuantity(text, option, Info(field).label, Info(field).unit, Info(field).example);
}

int CriterionIndex(const std::string& text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '4') return text[0] - '0';
  std::string wanted = LowerCase(text);
  if (!wanted.empty() && wanted.back() == '.') wanted.pop_back();
  for (size_t i = 0; i < kCriterionItems.size(); ++i) {
    std::string item = LowerCase(kCriterionItems[i]);
    if (item.back() == '.') item.pop_back();
    if (item == wanted) return static_cast<int>(i);
  }
  throw UsageError("--criterion must be 0..4 or a criterion's name, not \"" + QuotedUtf8(text) +
                   "\"");
}

ElementSet ElementSelection(const std::string& list, const std::string& option,
                            std::string_view names) {
  ElementSet selection{};
  for (std::string_view name : Split(list, ',')) {
    const int index = ElementIndex(name);
    if (index < 0) {
      throw UsageError(option + ": unknown element \"" + QuotedUtf8(name) + "\" (" +
                       std::string(names) + ")");
    }
    selection[index] = true;
  }
  return selection;
}

bool NonzeroDigits(std::string_view text) {
  for (const char c : text) {
    if (c >= '1' && c <= '9') return true;
    if (c != '0' && c != '.' && c != ' ' && c != '+' && c != '-') return false;
  }
  return false;
}

}  // namespace quibrex
