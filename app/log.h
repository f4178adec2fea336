// The message log on the main window.
#pragma once

#include <string>

namespace quibrex {

// Appends text (Latin-1; a CR LF pair inside starts a second line) as the log's last line and
// scrolls it into view. Abandons the command first if an arithmetic fault is pending.
void Log(const std::string& text);

}  // namespace quibrex
