#include "app/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/fpu.h"
#include "app/platform.h"

namespace quibrex {

namespace {

// 10^n for n = 0..31, each the extended value nearest to it (exact up to 10^27).
constexpr long double kPowerSmall[32] = {
    0x1p+0L,
    0xAp+0L,
    0x64p+0L,
    0x3E8p+0L,
    0x2710p+0L,
    0x186A0p+0L,
    0xF4240p+0L,
    0x989680p+0L,
    0x5F5E100p+0L,
    0x3B9ACA00p+0L,
    0x2540BE400p+0L,
    0x174876E800p+0L,
    0xE8D4A51000p+0L,
    0x9184E72A000p+0L,
    0x5AF3107A4000p+0L,
    0x38D7EA4C68000p+0L,
    0x2386F26FC10000p+0L,
    0x16345785D8A0000p+0L,
    0xDE0B6B3A7640000p+0L,
    0x8AC7230489E80000p+0L,
    0xAD78EBC5AC620000p+3L,
    0xD8D726B7177A8000p+6L,
    0x878678326EAC9000p+10L,
    0xA968163F0A57B400p+13L,
    0xD3C21BCECCEDA100p+16L,
    0x84595161401484A0p+20L,
    0xA56FA5B99019A5C8p+23L,
    0xCECB8F27F4200F3Ap+26L,
    0x813F3978F8940984p+30L,
    0xA18F07D736B90BE5p+33L,
    0xC9F2C9CD04674EDFp+36L,
    0xFC6F7C4045812296p+39L,
};

// 10^(32 j) for j = 0..15, nearest extended values.
constexpr long double kPowerMiddle[16] = {
    0x1p+0L,
    0x9DC5ADA82B70B59Ep+43L,
    0xC2781F49FFCFA6D5p+149L,
    0xEFB3AB16C59B14A3p+255L,
    0x93BA47C980E98CE0p+362L,
    0xB616A12B7FE617AAp+468L,
    0xE070F78D3927556Bp+574L,
    0x8A5296FFE33CC930p+681L,
    0xAA7EEBFB9DF9DE8Ep+787L,
    0xD226FC195C6A2F8Cp+893L,
    0x81842F29F2CCE376p+1000L,
    0x9FA42700DB900AD2p+1106L,
    0xC4C5E310AEF8AA17p+1212L,
    0xF28A9C07E9B09C59p+1318L,
    0x957A4AE1EBF7F3D4p+1425L,
    0xB83ED8DC0795A262p+1531L,
};

// 10^(512 i) for i = 0..9, nearest extended values.
constexpr long double kPowerLarge[10] = {
    0x1p+0L,
    0xE319A0AEA60E91C7p+1637L,
    0xC976758681750C17p+3338L,
    0xB2B8353B3993A7E4p+5039L,
    0x9E8B3B5DC53D5DE5p+6740L,
    0x8CA554C020A1F0A6p+8441L,
    0xF9895D25D88B5A8Bp+10141L,
    0xDD5DC8A2BF27F3F8p+11842L,
    0xC46052028A20979Bp+13543L,
    0xAE3511626ED559F0p+15244L,
};

// Exponents of ten from this size on give infinity or zero at once.
constexpr int64_t kPowerLimit = 5120;

// v·10^m, or v/10^m when divide is set, for m < 5120: up to three correctly rounded steps by
// 10^(m mod 32), 10^(32·((m div 32) mod 16)) and 10^(512·(m div 512)), in that order. A result
// beyond the extended range raises the overflow flag.
long double ScaleByPowerOfTen(long double v, int64_t m, bool divide) {
  const long double steps[3] = {kPowerSmall[m % 32], kPowerMiddle[(m / 32) % 16],
                                kPowerLarge[m / 512]};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && steps[i] == 1.0L) continue;
    v = divide ? v / steps[i] : v * steps[i];
  }
  return v;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The character at position i, or 0 at the end of the text (a NUL inside is never accepted
// either, so the two need no distinction).
char At(std::string_view text, size_t i) {
  return i < text.size() ? text[i] : '\0';
}

void SetPosition(int32_t* error_pos, int32_t position) {
  if (error_pos != nullptr) *error_pos = position;
}

// 1-based position of index i, as reported for the first character not accepted.
int32_t PositionOf(size_t i) {
  return static_cast<int32_t>(i + 1);
}

// Exponent digits stop adding once the exponent reaches this size, far beyond any power of ten
// the conversion applies, so that a long exponent cannot wrap around.
constexpr int64_t kExponentCap = 1000000000;

enum class Kind { kFinite, kNan, kInfinite };

struct Bits {
  uint64_t significand;
  uint16_t sign_exponent;
};

Bits BitsOf(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof bytes);
  Bits bits;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_exponent, bytes + 8, 2);
  return bits;
}

// Class of x read from its bits, so that no operand ever reaches the arithmetic unit: a
// signalling NaN or an unnormal would raise the invalid flag. Unnormals count as NaN.
Kind KindOf(long double x) {
  const Bits bits = BitsOf(x);
  const unsigned exponent = bits.sign_exponent & 0x7FFFu;
  const bool integer_bit = (bits.significand >> 63) != 0;
  if (exponent == 0x7FFFu) {
    return bits.significand == (uint64_t{1} << 63) ? Kind::kInfinite : Kind::kNan;
  }
  if (exponent != 0 && !integer_bit) return Kind::kNan;
  return Kind::kFinite;
}

bool SignBitOf(long double x) {
  return (BitsOf(x).sign_exponent & 0x8000u) != 0;
}

std::string PaddedLeft(std::string text, int32_t width) {
  if (width > 0 && text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  return text;
}

// Decimal digits of a finite magnitude v >= 0: the digit string S, the decimal weight e of
// its first digit and the normalisation count E. Without normalisation S holds v·10^17 as
// 18 digits (19 when it rounds up to 10^18); with it, v is first brought into 1..16 by powers
// of ten applied as in ParseReal.
struct DecimalDigits {
  char s[20];
  int length;
  int32_t e;
  int32_t big_e;
};

DecimalDigits DigitsOf(long double v, bool normalise) {
  int32_t big_e = 0;
  if (normalise && v != 0.0L) {
    for (;;) {
      int binary_exponent = 0;
      std::frexp(v, &binary_exponent);
      const int32_t b = binary_exponent - 1;  // 2^b <= v < 2^(b+1)
      const int32_t k = (b * 19728) >> 16;    // floor(b·19728/65536)
      if (k == 0) break;
      v = k > 0 ? ScaleByPowerOfTen(v, k, true) : ScaleByPowerOfTen(v, -int64_t{k}, false);
      big_e += k;
    }
  }
  // v < 16 here, so v·10^17 < 1.6·10^18 fits 19 digits and an int64.
  const int64_t scaled = static_cast<int64_t>(std::nearbyint(v * 1e17L));
  char all[20];
  uint64_t rest = static_cast<uint64_t>(scaled);
  for (int i = 18; i >= 0; --i) {
    all[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  DecimalDigits digits;
  digits.big_e = big_e;
  const int skip = all[0] == '0' ? 1 : 0;
  digits.length = 19 - skip;
  std::memcpy(digits.s, all + skip, static_cast<size_t>(digits.length));
  digits.e = big_e + 1 - skip;
  return digits;
}

// The first `shown` digits of S (zeros beyond its end), rounded half up at the next one; a
// carry out of the first digit gives a new leading "1" and raises e by one.
std::string RoundedDigits(const DecimalDigits& digits, size_t shown, int32_t& e) {
  const size_t length = static_cast<size_t>(digits.length);
  std::string d(digits.s, shown < length ? shown : length);
  d.resize(shown, '0');
  if (shown < length && digits.s[shown] >= '5') {
    size_t i = shown;
    while (i > 0 && d[i - 1] == '9') d[--i] = '0';
    if (i == 0) {
      d.insert(0, 1, '1');
      ++e;
    } else {
      ++d[i - 1];
    }
  }
  return d;
}

// " d.dddE+eeee" with n significant digits, sign character first (blank or "-").
std::string ScientificText(bool negative, const DecimalDigits& digits, int32_t width) {
  int32_t n = width - 8;
  if (n < 2) n = 2;
  if (n > 18) n = 18;
  int32_t e = digits.e;
  const std::string d = RoundedDigits(digits, static_cast<size_t>(n), e);
  std::string text(1, negative ? '-' : ' ');
  text += d[0];
  text += '.';
  text.append(d, 1, static_cast<size_t>(n - 1));
  text += 'E';
  text += e < 0 ? '-' : '+';
  const int32_t magnitude = e < 0 ? -e : e;
  char exponent[4];
  for (int i = 3, rest = magnitude; i >= 0; --i, rest /= 10) {
    exponent[i] = static_cast<char>('0' + rest % 10);
  }
  text.append(exponent, 4);
  return PaddedLeft(std::move(text), width);
}

// "-ddd.ddd" with `decimals` decimals; e >= 0 in fixed form, so the integer part is never empty.
std::string FixedText(bool negative, const DecimalDigits& digits, int32_t width, int32_t decimals) {
  int32_t e = digits.e;
  const std::string d = RoundedDigits(digits, static_cast<size_t>(e + decimals + 1), e);
  std::string text = negative ? "-" : "";
  text.append(d, 0, static_cast<size_t>(e + 1));
  if (decimals > 0) {
    text += '.';
    text.append(d, static_cast<size_t>(e + 1), static_cast<size_t>(decimals));
  }
  return PaddedLeft(std::move(text), width);
}

// Removes trailing "0" characters, then one trailing ".".
void TrimTrailingZeros(std::string& text) {
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The parts of a count text: an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x" or "0x", and nothing else. The magnitude stops growing at 2^32.
struct CountParts {
  bool negative;
  bool hex;
  uint64_t magnitude;
};

// The parts of text, or false for any other text.
bool SplitCount(std::string_view text, CountParts& parts) {
  size_t i = 0;
  parts = {};
  if (At(text, i) == '-' || At(text, i) == '+') parts.negative = text[i++] == '-';
  const char first = At(text, i);
  parts.hex = first == '$' || first == 'x' || first == 'X' ||
              (first == '0' && (At(text, i + 1) == 'x' || At(text, i + 1) == 'X'));
  if (parts.hex) i += first == '0' ? 2 : 1;
  if (i >= text.size()) return false;
  const uint64_t base = parts.hex ? 16 : 10;
  constexpr uint64_t kCap = uint64_t{1} << 32;
  for (; i < text.size(); ++i) {
    const int digit = parts.hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return false;
    parts.magnitude = std::min(parts.magnitude * base + static_cast<uint64_t>(digit), kCap);
  }
  return true;
}

// The UTF-8 sequences a field text may carry for the characters Latin-1 lacks: the Greek mu,
// the capital omega and the ohm sign.
constexpr std::string_view kGreekMu = "\xCE\xBC";
constexpr std::string_view kOmega = "\xCE\xA9";
constexpr std::string_view kOhmSign = "\xE2\x84\xA6";

// Characters of a field text that an error box quotes.
constexpr size_t kQuotedLength = 40;

// Appends byte c as a quote shows it: control characters (0-31, 127 and the Latin-1 controls
// 128-159) as \0, \t, \n, \r or \xNN (two upper-case hexadecimal digits), so that none is lost
// or cuts the message; every other byte as it is, a backslash included.
void AppendQuoted(std::string& quoted, char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 32 && byte != 127 && (byte < 128 || byte >= 160)) {
    quoted += c;
  } else if (byte == 0) {
    quoted += "\\0";
  } else if (byte == '\t') {
    quoted += "\\t";
  } else if (byte == '\n') {
    quoted += "\\n";
  } else if (byte == '\r') {
    quoted += "\\r";
  } else {
    quoted += "\\x";
    quoted += kHex[byte >> 4];
    quoted += kHex[byte & 15];
  }
}

}  // namespace

std::string QuotedText(std::string_view text) {
  std::string quoted;
  size_t i = 0;
  for (size_t shown = 0; i < text.size() && shown < kQuotedLength; ++shown) {
    const std::string_view rest = text.substr(i);
    size_t length = 0;
    for (const std::string_view sequence : {kGreekMu, kOmega, kOhmSign}) {
      if (rest.starts_with(sequence)) length = sequence.size();
    }
    if (length > 0) {
      quoted += '?';
      i += length;
    } else {
      AppendQuoted(quoted, text[i]);
      ++i;
    }
  }
  if (i < text.size()) quoted += kEllipsis;
  return quoted;
}

namespace {

// Refuses a text that is not a number for the field called label.
[[noreturn]] void ThrowNotANumber(std::string_view text, std::string_view label) {
  std::string message = "\"";
  message += QuotedText(text);
  message += "\" is not a valid number for ";
  message += label;
  throw CommandError(message);
}

// Refuses the capital M, which circuit simulators read as milli and most people as mega;
// number is the number as typed before it.
[[noreturn]] void ThrowAmbiguousM(std::string_view text, std::string_view number,
                                  std::string_view label) {
  const std::string typed(number);
  std::string message = "\"";
  message += QuotedText(text);
  message += "\" is ambiguous for ";
  message += label;
  message += ": write " + typed + "m for milli or " + typed + "meg for mega.";
  throw CommandError(message);
}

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
RealScan ScanReal(std::string_view text) {
  RealScan scan;
  size_t i = 0;
  while (At(text, i) == ' ') ++i;
  if (At(text, i) == '-' || At(text, i) == '+') scan.negative = text[i++] == '-';
  if (i == text.size()) {
    scan.negative = false;
    scan.end = i;
    return scan;
  }

  int64_t fraction_digits = 0;
  for (; IsDigit(At(text, i)); ++i) {
    scan.digits = scan.digits * 10.0L + static_cast<long double>(text[i] - '0');
    scan.has_digit = true;
  }
  if (At(text, i) == '.') {
    ++i;
    for (; IsDigit(At(text, i)); ++i, ++fraction_digits) {
      scan.digits = scan.digits * 10.0L + static_cast<long double>(text[i] - '0');
      scan.has_digit = true;
    }
  }
  int64_t exponent = 0;
  if (At(text, i) == 'E' || At(text, i) == 'e') {
    ++i;
    bool exponent_negative = false;
    if (At(text, i) == '-' || At(text, i) == '+') exponent_negative = text[i++] == '-';
    if (!IsDigit(At(text, i))) {
      scan.complete = false;
      scan.end = i;
      return scan;
    }
    for (; IsDigit(At(text, i)); ++i) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  scan.end = i;
  scan.power = exponent - fraction_digits;
  return scan;
}

// digits·10^k with the sign applied: one scaling by the power of ten in correctly rounded
// steps. From 10^±5120 on, infinity or zero at once (a zero mantissa stays zero).
long double ScaledDecimal(long double digits, int64_t k, bool negative) {
  const int64_t m = k < 0 ? -k : k;
  if (m >= kPowerLimit) {
    if (k > 0 && digits != 0.0L) digits = std::numeric_limits<long double>::infinity();
    if (k < 0) digits = 0.0L;
  } else if (m > 0) {
    digits = ScaleByPowerOfTen(digits, m, k < 0);
  }
  return negative ? -digits : digits;
}

// c in lower case when it is an ASCII capital.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Prefix {
  int power;      // of ten
  size_t length;  // in bytes; 0 for no prefix
};

// The unit prefix at the start of text, "meg" before "m".
Prefix PrefixAt(std::string_view text) {
  if (text.size() >= 3 && LowerAscii(text[0]) == 'm' && LowerAscii(text[1]) == 'e' &&
      LowerAscii(text[2]) == 'g') {
    return {6, 3};
  }
  // The micro sign in Latin-1 and in UTF-8, and the Greek mu.
  for (const std::string_view micro :
       {std::string_view("\xB5"), std::string_view("\xC2\xB5"), kGreekMu}) {
    if (text.starts_with(micro)) return {-6, micro.size()};
  }
  switch (At(text, 0)) {
    case 'f':
      return {-15, 1};
    case 'p':
      return {-12, 1};
    case 'n':
      return {-9, 1};
    case 'u':
      return {-6, 1};
    case 'm':
      return {-3, 1};
    case 'k':
    case 'K':
      return {3, 1};
    case 'G':
      return {9, 1};
    case 'T':
      return {12, 1};
    default:
      return {0, 0};
  }
}

// Whether text is empty or a spelling of the unit.
bool EmptyOrUnit(std::string_view text, Unit unit) {
  if (text.empty()) return true;
  switch (unit) {
    case Unit::kFarad:
      return text == "F";
    case Unit::kHenry:
      return text == "H";
    case Unit::kOhm:
      return text == "ohm" || text == kOmega || text == kOhmSign;
    case Unit::kVolt:
      return text == "V";
    case Unit::kSecond:
      return text == "s";
    case Unit::kCount:
    case Unit::kNone:
      break;
  }
  return false;
}

}  // namespace

long double ParseReal(std::string_view text, int32_t* error_pos) {
  const RealScan scan = ScanReal(text);
  if (!scan.complete || scan.end != text.size()) {
    SetPosition(error_pos, PositionOf(scan.end));
    return scan.digits;
  }
  SetPosition(error_pos, 0);
  return ScaledDecimal(scan.digits, scan.power, scan.negative);
}

int32_t ParseInt(std::string_view text, int32_t* error_pos) {
  SetPosition(error_pos, 0);
  if (text.empty()) return 0;
  size_t i = 0;
  while (At(text, i) == ' ') ++i;
  bool negative = false;
  if (At(text, i) == '-' || At(text, i) == '+') negative = text[i++] == '-';

  uint32_t value = 0;
  const char first = At(text, i);
  const bool hex = first == '$' || first == 'x' || first == 'X' ||
                   (first == '0' && (At(text, i + 1) == 'x' || At(text, i + 1) == 'X'));
  if (hex) {
    i += first == '0' ? 2 : 1;
    if (i == text.size()) {
      SetPosition(error_pos, PositionOf(i));
      return 0;
    }
    for (; i < text.size(); ++i) {
      const int digit = HexValue(text[i]);
      if (digit < 0 || value >= (uint32_t{1} << 28)) break;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
  } else {
    if (!IsDigit(first)) {
      SetPosition(error_pos, PositionOf(i));
      return 0;
    }
    for (; i < text.size(); ++i) {
      if (!IsDigit(text[i]) || value > 214748364u) break;
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
  }
  if (i != text.size()) {
    SetPosition(error_pos, PositionOf(i));
    return static_cast<int32_t>(value);
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);  // two's-complement pattern of the 32 bits
}

long double ParseRealField(std::string_view text, std::string_view label) {
  const std::string_view number = TrimmedBlanks(text);
  if (number.empty()) return 0.0L;
  int32_t error_pos = 0;
  const long double value = ParseReal(number, &error_pos);
  if (error_pos != 0 || number == "-" || number == "+") ThrowNotANumber(text, label);
  return value;
}

long double ParseQuantityField(std::string_view text, std::string_view label, Unit unit) {
  const std::string_view number = TrimmedBlanks(text);
  const RealScan scan = ScanReal(number);
  // The plain forms convert exactly as without a unit.
  if (unit == Unit::kCount || (scan.complete && scan.end == number.size())) {
    return ParseRealField(text, label);
  }
  if (!scan.complete || !scan.has_digit) ThrowNotANumber(text, label);
  std::string_view suffix = number.substr(scan.end);
  if (suffix.front() == ' ') suffix.remove_prefix(1);
  const Prefix prefix = PrefixAt(suffix);
  if (prefix.length == 0 && At(suffix, 0) == 'M' && EmptyOrUnit(suffix.substr(1), unit)) {
    ThrowAmbiguousM(text, number.substr(0, scan.end), label);
  }
  if (!EmptyOrUnit(suffix.substr(prefix.length), unit)) ThrowNotANumber(text, label);
  // The prefix joins the decimal exponent, so that the value is rounded once as for "4.7e-9".
  return ScaledDecimal(scan.digits, scan.power + prefix.power, scan.negative);
}

int32_t ParseIntField(std::string_view text, std::string_view label) {
  const std::string_view number = TrimmedBlanks(text);
  if (number.empty()) return 0;
  int32_t error_pos = 0;
  const int32_t value = ParseInt(number, &error_pos);
  if (error_pos != 0) ThrowNotANumber(text, label);
  return value;
}

int32_t ParseCountField(std::string_view text, std::string_view label) {
  CountParts parts;
  if (SplitCount(TrimmedBlanks(text), parts)) {
    // Up to these magnitudes ParseInt reads the text without wrapping, or as the 32-bit
    // pattern that eight hexadecimal digits give.
    const uint64_t limit = parts.hex ? 0xFFFFFFFFu : parts.negative ? 2147483648u : 2147483647u;
    if (parts.magnitude > limit) {
      return parts.negative ? std::numeric_limits<int32_t>::min()
                            : std::numeric_limits<int32_t>::max();
    }
  }
  return ParseIntField(text, label);
}

std::string RealText(long double x, int32_t width, int32_t decimals) {
  if (width > 255) width = 255;
  if (decimals > 216) decimals = 216;
  switch (KindOf(x)) {
    case Kind::kNan:
      return PaddedLeft("Nan", width);
    case Kind::kInfinite:
      return PaddedLeft(SignBitOf(x) ? "-Inf" : "+Inf", width);
    case Kind::kFinite:
      break;
  }
  const bool negative = SignBitOf(x);
  const long double magnitude = std::fabs(x);
  const bool scientific = decimals < 0;
  const DecimalDigits digits = DigitsOf(magnitude, scientific || magnitude >= 10.0L);
  if (scientific || digits.big_e > 35) return ScientificText(negative, digits, width);
  return FixedText(negative, digits, width, decimals);
}

std::string CompactText(long double x) {
  if (KindOf(x) != Kind::kFinite) return std::string(TrimmedBlanks(RealText(x, 0, 0)));
  const long double magnitude = std::fabs(x);
  if (magnitude >= 1000000.0L || magnitude <= 1e-6L) {
    std::string s = RealText(x, 23, -1);
    if (s.front() == ' ') s.erase(0, 1);
    const size_t e_at = s.find('E');
    std::string mantissa = s.substr(0, e_at);
    TrimTrailingZeros(mantissa);
    const char exponent_sign = s[e_at + 1];
    std::string exponent = s.substr(e_at + 2);
    exponent.erase(0, exponent.find_first_not_of('0'));
    if (exponent.empty()) return mantissa;
    return mantissa + 'E' + exponent_sign + exponent;
  }
  std::string s = RealText(x, 30, 15);
  s.erase(0, s.find_first_not_of(' '));
  TrimTrailingZeros(s);
  return s;
}

std::string IntText(int32_t n) {
  return std::to_string(n);
}

std::string IntText(int64_t n) {
  return std::to_string(n);
}

}  // namespace quibrex
