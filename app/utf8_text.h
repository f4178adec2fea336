// UTF-8 text read into the core's Latin-1: the one decoding every file and command-line text
// goes through, so that the window and the batch program read the same bytes the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quibrex {

// One character of a UTF-8 text: its sequence's length and code, or, when valid is false, a
// byte (code) that belongs to no valid sequence, of length 1. A valid sequence is the shortest
// form of a code up to U+10FFFF that is not a surrogate (U+D800-DFFF); an overlong form, a
// surrogate, a code beyond U+10FFFF and a truncated sequence are not.
struct Utf8Character {
  size_t length;
  unsigned code;
  bool valid;
};

// The character that starts at index i < utf8.size().
Utf8Character Utf8CharacterAt(std::string_view utf8, size_t i);

// Each UTF-8 character as its Latin-1 byte; a character beyond Latin-1 or a byte that does not
// belong to a valid sequence becomes '?', as the window's fields turn text into bytes.
std::string Latin1FromUtf8(std::string_view utf8);

// Latin1FromUtf8 in the text's own storage, which a Latin-1 text never outgrows: a capture of
// hundreds of megabytes is not held twice.
void Latin1InPlaceFromUtf8(std::string& text);

// bytes without the UTF-8 byte-order mark an editor may put at a text file's start.
std::string_view WithoutByteOrderMark(std::string_view bytes);

// A text file's bytes as the core reads them: without a leading byte-order mark, then
// Latin1FromUtf8.
std::string Latin1FromTextFile(std::string_view bytes);

}  // namespace quibrex
