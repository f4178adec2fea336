// The coil's description as a design file holds it: the lines after the seventeen fields, read
// by the design-file reader's hook and written back after the fields, the same for both
// programs; and the batch program's NAME=VALUE arguments of its keys.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/design_file.h"
#include "geometry/coil_description.h"

namespace quibrex::geometry {

// Where a key's value was given: a design file's line, or the command line (no file, line 0).
struct KeyPlace {
  std::string file;
  int line = 0;
};

// The description read from design files and arguments; the text of each key's last line by
// the key's place in the list of keys, and where that line was; the last design file read.
// A text that does not read is kept as it was written, with the reason it is refused, and coil
// keeps the key's value before it: a design file is the user's, and what it holds is written
// back whether or not it reads.
struct DescriptionLines {
  CoilDescription coil;
  std::map<int, std::string> texts;
  std::map<int, KeyPlace> places;
  std::map<int, std::string> refused;  // by place: the message of a text that does not read
  std::string file;
};

// The reader's hook that takes a line of the design file `file` into lines, whether or not its
// value reads (AssignDescription's refusal is kept in lines.refused until a later line of the
// key reads); a name that is no key is left to the reader. Records file as the last one read.
NumberedDesignLine DescriptionLineTaker(DescriptionLines& lines, const std::string& file = {});

// Throws the refusal of the first key in the list's order whose text does not read, where it
// was given: DesignLineError "FILE:LINE: message" for a design file's line, the refusal itself
// for a text with no place. Computing from the description calls it first.
void CheckTextsRead(const DescriptionLines& lines);

// Takes a NAME=VALUE argument whose name is a key into lines, checked as it is taken
// (AssignDescription throws for a wrong value, taking nothing); returns false, taking nothing,
// for a text without '=' or whose name is no key.
bool TakeDescriptionArgument(DescriptionLines& lines, std::string_view assignment);

// Throws a check between keys (CheckDescription) refused again with where its key was given:
// DesignLineError "FILE:LINE: message" for a design file's line, and InputError "KEY=VALUE on
// the command line: message" for an argument, "FILE: no KEY line: message" for a key not given
// (its default), or "no KEY given: message" when no design file was read.
[[noreturn]] void ThrowPlaced(const DescriptionLines& lines, const DescriptionError& error);

// The lines to write after the fields: each key given, in the list's order and its canonical
// spelling, with its text as read.
std::vector<DesignLine> DesignLinesOf(const DescriptionLines& lines);

}  // namespace quibrex::geometry
