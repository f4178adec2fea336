// Texts between the window and the command line: the window's are Latin-1; the command line,
// design files and the output are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quibrex {

// Each Latin-1 byte as its UTF-8 sequence.
std::string Utf8FromLatin1(std::string_view latin1);

// Each UTF-8 character as its Latin-1 byte; a character beyond Latin-1 or a byte that does not
// belong to a valid sequence becomes '?', as the window's fields turn text into bytes.
std::string Latin1FromUtf8(std::string_view utf8);

// text without the blanks (spaces, tabs, line ends) around it.
std::string_view Trimmed(std::string_view text);

}  // namespace quibrex
