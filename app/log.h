// The message log on the main window.
#pragma once

#include <string>
#include <string_view>

namespace quibrex {

// Appends text (Latin-1; a CR LF pair inside starts a second line) as the log's last line and
// scrolls it into view. Abandons the command first if an arithmetic fault is pending.
void Log(const std::string& text);

// Calls line(piece) for each piece of text between CR LF pairs, in order, as the log shows
// them: one piece more than there are pairs, so "" is one empty line and a final pair ends in
// an empty line; a CR or LF alone stays inside its piece. The pieces are views into text.
template <class Line>
void ForEachLogLine(std::string_view text, Line line) {
  for (;;) {
    const size_t end = text.find("\r\n");
    line(text.substr(0, end));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 2);
  }
}

}  // namespace quibrex
