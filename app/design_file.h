// Design files: the main window's field texts as NAME=VALUE lines of UTF-8 text, kept beside a
// coil's notes and edited by hand. '#' starts a comment, blank lines are ignored, blanks around
// names and values too, and a later line for a field wins over an earlier one. Both programs
// read and write them by these routines: the batch program's --file and --save, the window's
// Open design and Save design.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/drive_fields.h"
#include "app/fields.h"
#include "app/gap_fields.h"
#include "app/input_error.h"
#include "app/platform.h"

namespace quibrex {

// Sets the field named in a NAME=VALUE text (UTF-8) to its value and returns that field.
// Throws InputError for a text without '=', an unknown name or a value that is not a number
// text of that field.
Edit AssignField(std::string_view assignment, FieldTexts& texts);

// A line of a design file that is wrong: its text is "path:line: reason".
class DesignLineError : public InputError {
 public:
  DesignLineError(const std::string& path, int line, const std::string& reason)
      : InputError(path + ":" + std::to_string(line) + ": " + reason),
        line_(line),
        reason_(reason) {}
  int line() const { return line_; }  // from 1
  const std::string& reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

// A design file's line whose name is no field's, offered to the reader's caller with its name
// and value (UTF-8, blanks around them dropped): returns whether it took the line. An
// InputError it throws is the line's reason.
using OtherDesignLine = std::function<bool(std::string_view name, std::string_view value)>;

// The same, also given the line's number (from 1), for a caller that keeps where each line was.
using NumberedDesignLine =
    std::function<bool(std::string_view name, std::string_view value, int line)>;

// Reads the design file at path into texts, line by line as AssignField does; a line whose name
// is no field's goes to other first, when given, and is refused as AssignField refuses it when
// other does not take it. Throws InputError for a file that cannot be read (as ReadFileBytes
// does, up to its limit), or DesignLineError for a line that is wrong; texts may then hold the
// lines before it.
void ReadDesignFile(const std::string& path, FieldTexts& texts, const OtherDesignLine& other = {});
void ReadDesignFile(const std::string& path, FieldTexts& texts, const NumberedDesignLine& other);

// ReadDesignFile with the spark gap's and the driven coil's settings: a line named ArcVoltage or
// Quench sets its text in gap, one named Drive, BusVoltage, OnTime, LeadTime, CurrentLimit or
// LimitMode its text in drive (a value that is not one of the setting's is the line's reason),
// any other line as ReadDesignFile reads it. Whether the drive may stand beside the gap is left
// to the caller (CheckDriveBesideGap), once every file and argument is read.
void ReadDesignFile(const std::string& path, FieldTexts& texts, GapTexts& gap, DriveTexts& drive,
                    const OtherDesignLine& other = {});
void ReadDesignFile(const std::string& path, FieldTexts& texts, GapTexts& gap, DriveTexts& drive,
                    const NumberedDesignLine& other);

// Sets the field, spark-gap or drive setting named in a NAME=VALUE text (UTF-8), as AssignField
// does for a field.
void AssignSetting(std::string_view assignment, FieldTexts& texts, GapTexts& gap,
                   DriveTexts& drive);

// NAME and VALUE of a line written after the fields, UTF-8.
using DesignLine = std::pair<std::string, std::string>;

// The text of a design file for texts: a header comment, then one NAME=VALUE line for each of
// the seventeen fields in the window's order, then the other lines in their order.
std::string DesignFileText(const FieldTexts& texts, const std::vector<DesignLine>& other = {});

// DesignFileText with the spark gap's and the driven coil's settings: their lines
// (GapDesignLines, then DriveDesignLines, none at the defaults) right after the fields, then
// the other lines.
std::string DesignFileText(const FieldTexts& texts, const GapTexts& gap, const DriveTexts& drive,
                           const std::vector<DesignLine>& other = {});

}  // namespace quibrex
