#include "app/utf8_text.h"

namespace quibrex {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The smallest code that needs a sequence of each length (index 2..4).
constexpr unsigned kShortestCode[5] = {0, 0, 0x80, 0x800, 0x10000};

// Whether code, read from a well-formed sequence of length bytes, is a character UTF-8 allows
// in that length: the shortest form, no surrogate, nothing beyond U+10FFFF.
bool AllowedCode(unsigned code, size_t length) {
  if (length > 1 && code < kShortestCode[length]) return false;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code <= 0x10FFFF;
}

}  // namespace

Utf8Character Utf8CharacterAt(std::string_view utf8, size_t i) {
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
  if (!valid || !AllowedCode(code, length)) return {1, lead, false};
  return {length, code, true};
}

std::string Latin1FromUtf8(std::string_view utf8) {
  std::string latin1;
  latin1.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Character c = Utf8CharacterAt(utf8, i);
    latin1 += c.valid && c.code <= 0xFF ? static_cast<char>(c.code) : '?';
    i += c.length;
  }
  return latin1;
}

void Latin1InPlaceFromUtf8(std::string& text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Character c = Utf8CharacterAt(text, i);
    text[out++] = c.valid && c.code <= 0xFF ? static_cast<char>(c.code) : '?';
    i += c.length;
  }
  text.resize(out);
}

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

std::string Latin1FromTextFile(std::string_view bytes) {
  return Latin1FromUtf8(WithoutByteOrderMark(bytes));
}

}  // namespace quibrex
