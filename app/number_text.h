// Number texts: entry texts to numbers, and numbers to the texts of the log, the plot's
// scale, the table file and the fields written back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quibrex {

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

// The field rules: blanks around the number are ignored, an empty field reads as 0, and any
// other text the conversion does not accept throws CommandError
// ("\"1,5\" is not a valid number for C1"). label is the field's caption.
long double ParseRealField(std::string_view text, std::string_view label);
int32_t ParseIntField(std::string_view text, std::string_view label);

// What a real field's number may carry: nothing (a count), a unit prefix only (a pure number),
// or a prefix and the field's SI unit.
enum class Unit { kCount, kNone, kFarad, kHenry, kOhm, kVolt, kSecond };

// A text as an error box quotes it, in Latin-1: each character Latin-1 lacks (the UTF-8
// sequences of the Greek mu, the capital omega and the ohm sign) becomes "?"; of the characters
// so read, the first 40 appear, control characters as \0, \t, \n, \r or \xNN, then kEllipsis
// when there are more. A short text without controls is quoted as typed.
std::string QuotedText(std::string_view text);

// The field rules with unit prefixes and units. Every text ParseRealField accepts reads as
// there. Otherwise the number (with a digit) may be followed, after at most one blank, by a
// prefix (f p n u µ m k K G T, or meg in any case) and then by the unit (F, H, Ω or ohm, V, s),
// or by the unit alone; a count takes neither. The prefix joins the decimal exponent before the
// one rounding, so "4.7n" is exactly "4.7e-9". A capital M where a prefix may stand throws
// "\"1M\" is ambiguous for L1: write 1m for milli or 1meg for mega."; other texts throw as in
// ParseRealField. Texts are Latin-1 (µ is byte 0xB5), except that the UTF-8 sequences of µ,
// the Greek mu, Ω and the ohm sign are read too; a message quotes a character Latin-1 lacks as
// "?". A result beyond the range raises the overflow flag, left for the caller.
long double ParseQuantityField(std::string_view text, std::string_view label, Unit unit);

// The field rule for a count (Points): as ParseIntField, except that a number too large for 32
// bits, a decimal one beyond 2147483647 or below -2147483648 or a hexadecimal one beyond eight
// significant digits, reads as 2147483647, or -2147483648 after a "-", instead of wrapping or
// being rejected.
int32_t ParseCountField(std::string_view text, std::string_view label);

// Text of x: fixed form with `decimals` decimals right-aligned in at least `width` characters,
// or scientific form when decimals < 0 (width - 8 significant digits, 2..18) or |x| >= 2^120.
std::string RealText(long double x, int32_t width, int32_t decimals);

// Shortest readable text of a finite x, as written back into entry fields ("1E-9", "0.6").
std::string CompactText(long double x);

// Decimal text of n.
std::string IntText(int32_t n);
std::string IntText(int64_t n);

}  // namespace quibrex
