// Entry texts to numbers: the scanner of the real entry form and the conversions of a whole
// text to an extended real or a 32-bit integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quibrex {

// The parts of a real text up to the first character the entry form does not accept.
struct RealScan {
  long double digits = 0.0L;  // the mantissa's digits as one integer, rounded as they come
  int64_t power = 0;          // the power of ten to apply: the exponent less the decimals
  bool negative = false;
  bool has_digit = false;  // the mantissa holds a digit
  bool complete = true;    // false when the text ends or stops inside the exponent ("2.5e")
  size_t end = 0;          // index of the first character not accepted
};

// Reads blanks, sign, mantissa and exponent from the start of text. A text of blanks and at
// most a sign reads as a positive zero.
RealScan ScanReal(std::string_view text);

// Converts an entry text to an extended real by the entry rules (decimal mantissa, optional
// exponent, powers of ten applied in up to three correctly rounded steps). Never fails: an
// invalid text gives the digits accumulated so far. *error_pos, when given, receives 0 for a
// valid text, otherwise the 1-based position of the first character not accepted (one past
// the end when the text stops too early, as "2.5e"). A power of ten of 5120 or more gives
// infinity or zero at once (a zero mantissa stays zero); below that, a result beyond the
// extended range raises the overflow flag and a tiny one becomes a denormal or zero silently.
long double ParseReal(std::string_view text, int32_t* error_pos = nullptr);

// Converts an entry text to a 32-bit integer (decimal, or hexadecimal after "$", "x" or "0x").
// Same conventions as ParseReal.
int32_t ParseInt(std::string_view text, int32_t* error_pos = nullptr);

}  // namespace quibrex
