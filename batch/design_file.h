// Design files: the main window's field texts as NAME=VALUE lines of UTF-8 text, kept beside a
// coil's notes and edited by hand. '#' starts a comment, blank lines are ignored, blanks around
// names and values too, and a later line for a field wins over an earlier one.
#pragma once

#include <string>
#include <string_view>

#include "app/platform.h"
#include "batch/fields.h"

namespace quibrex {

// Sets the field named in a NAME=VALUE text (UTF-8) to its value and returns that field.
// Throws UsageError for a text without '=', an unknown name or a value that is not a number
// text of that field.
Edit AssignField(std::string_view assignment, FieldTexts& texts);

// Reads the design file at path into texts, line by line as AssignField does. Throws
// UsageError for a file that cannot be read, or "path:line: ..." for a line that is wrong.
void ReadDesignFile(const std::string& path, FieldTexts& texts);

// The text of a design file for texts: a header comment, then one NAME=VALUE line for each of
// the seventeen fields in the window's order.
std::string DesignFileText(const FieldTexts& texts);

}  // namespace quibrex
