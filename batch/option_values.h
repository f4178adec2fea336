// The values of the batch program's options as texts of the command line (UTF-8): integers and
// quantities by the window's field rules, lists of elements and the optimiser's criteria. Each
// conversion throws UsageError naming the option for a text it refuses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/elements.h"
#include "app/field_rules.h"
#include "app/platform.h"

namespace quibrex {

// The parts of text between the separator.
std::vector<std::string_view> Split(std::string_view text, char separator);

// An integer text of an option (UTF-8) by the window's rule, except that a value beyond 32 bits
// is refused rather than read wrapped; throws UsageError naming the option, with example in a
// refused text's message.
int32_t OptionInt(std::string_view text, const std::string& option, std::string_view label,
                  std::string_view example);

// A quantity of an option (UTF-8) by the field rules for label's unit (prefixes included);
// throws UsageError naming the option for a text that is not a number or a value beyond the
// extended range, with example in a refused text's message.
long double OptionQuantity(std::string_view text, const std::string& option, std::string_view label,
                           Unit unit, std::string_view example);

// A value of field for an option (UTF-8), by the field's own rule (prefixes and its unit
// included), as OptionQuantity.
long double OptionReal(std::string_view text, const std::string& option, Edit field);

// The criterion an --criterion text names: its number 0..4, or its caption in any case, with
// or without its final period.
int CriterionIndex(const std::string& text);

// The names the element list's items go by, as a refusal lists them; and with the fit's Varc.
inline constexpr std::string_view kElementNames = "C1, L1, R1, C2, L2, R2 or K";
inline constexpr std::string_view kFitElementNames = "C1, L1, R1, C2, L2, R2, K or Varc";

// The element list items a list of names (as "R1,R2,K") selects; throws UsageError naming
// option for a name that is none of them, with the names it takes.
ElementSet ElementSelection(const std::string& list, const std::string& option,
                            std::string_view names = kElementNames);

// Whether a number text has a digit other than 0 before its exponent, prefix or unit.
bool NonzeroDigits(std::string_view text);

}  // namespace quibrex
