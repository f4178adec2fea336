#include "batch/text_encoding.h"

#include "app/platform.h"

namespace quibrex {

namespace {

// The UTF-8 sequences of the characters beyond Latin-1 that a field text keeps: the Greek mu,
// the capital omega and the ohm sign.
constexpr std::string_view kKeptSequences[] = {"\xCE\xBC", "\xCE\xA9", "\xE2\x84\xA6"};

// The length of the kept sequence that text starts with, or 0.
size_t KeptSequenceAt(std::string_view text) {
  for (const std::string_view sequence : kKeptSequences) {
    if (text.starts_with(sequence)) return sequence.size();
  }
  return 0;
}

// text with each kept sequence as it is and every run between them through convert.
std::string KeepingSequences(std::string_view text, std::string (*convert)(std::string_view)) {
  std::string result;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t kept = KeptSequenceAt(text.substr(i));
    if (kept == 0) {
      ++i;
      continue;
    }
    result += convert(text.substr(start, i - start));
    result += text.substr(i, kept);
    i += kept;
    start = i;
  }
  return result + convert(text.substr(start));
}

}  // namespace

std::string FieldTextFromUtf8(std::string_view utf8) {
  return KeepingSequences(utf8, &Latin1FromUtf8);
}

std::string Utf8FromFieldText(std::string_view text) {
  return KeepingSequences(text, &Utf8FromLatin1);
}

std::string Utf8FromMessage(std::string_view latin1) {
  std::string utf8;
  size_t start = 0;
  for (size_t end; (end = latin1.find(kEllipsis, start)) != std::string_view::npos;
       start = end + 1) {
    utf8 += Utf8FromLatin1(latin1.substr(start, end - start));
    utf8 += "\xE2\x80\xA6";
  }
  return utf8 + Utf8FromLatin1(latin1.substr(start));
}

std::string Utf8FromLatin1(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

namespace {

// One character of a UTF-8 text: its sequence's length and code, or a byte that belongs to no
// valid sequence (length 1).
struct Utf8Character {
  size_t length;
  unsigned code;
  bool valid;
};

Utf8Character CharacterAt(std::string_view utf8, size_t i) {
  const auto lead = static_cast<unsigned char>(utf8[i]);
  size_t length = 0;  // 0: a byte that cannot start a sequence
  unsigned code = 0;
  if (lead < 0x80) {
    length = 1;
    code = lead;
  } else if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    code = lead & 0x07;
  }
  bool valid = length > 0 && i + length <= utf8.size();
  for (size_t k = 1; valid && k < length; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + k]);
    valid = (next & 0xC0) == 0x80;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms of the two-byte range are not valid sequences.
  if (valid && length == 2 && code < 0x80) valid = false;
  if (!valid) return {1, lead, false};
  return {length, code, true};
}

// Appends \xNN for a byte or a code below 256: two upper-case hexadecimal digits.
void AppendHex(std::string& text, unsigned code) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text += "\\x";
  text += kHex[(code >> 4) & 15];
  text += kHex[code & 15];
}

}  // namespace

std::string Latin1FromUtf8(std::string_view utf8) {
  std::string latin1;
  latin1.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Character c = CharacterAt(utf8, i);
    latin1 += c.valid && c.code <= 0xFF ? static_cast<char>(c.code) : '?';
    i += c.length;
  }
  return latin1;
}

std::string QuotedUtf8(std::string_view utf8) {
  std::string quoted;
  quoted.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Character c = CharacterAt(utf8, i);
    if (!c.valid) {
      AppendHex(quoted, c.code);
    } else if (c.code >= 32 && c.code != 127 && (c.code < 128 || c.code >= 160)) {
      quoted += utf8.substr(i, c.length);
    } else if (c.code == 0) {
      quoted += "\\0";
    } else if (c.code == '\t') {
      quoted += "\\t";
    } else if (c.code == '\n') {
      quoted += "\\n";
    } else if (c.code == '\r') {
      quoted += "\\r";
    } else {
      AppendHex(quoted, c.code);
    }
    i += c.length;
  }
  return quoted;
}

}  // namespace quibrex
