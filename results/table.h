// The table file "riruded.ero" and its command.
#pragma once

namespace quibrex {

// Writes the four responses sampled over TMin..TMax to "riruded.ero" in the current
// directory (CR LF lines, 23-character values), then logs "Table written in file riruded.ero".
// A save that fails leaves the earlier table as it was.
void SaveTable();

// "Save table": lists the expansion and writes the table; draws nothing.
void Button1Click();

}  // namespace quibrex
