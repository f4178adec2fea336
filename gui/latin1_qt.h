// The program's texts are Latin-1 byte strings; Qt's are QStrings. The one conversion each way.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quibrex {

// The Latin-1 bytes of text as a QString, byte for character.
inline QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// text as Latin-1 bytes, character for byte; a character outside Latin-1 becomes '?'.
inline std::string Latin1Bytes(const QString& text) {
  return text.toLatin1().toStdString();
}

}  // namespace quibrex
