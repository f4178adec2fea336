// Where a scope's capture file keeps its samples: the rows of text split into fields, the
// fields read as numbers, and the layout found in the header and the first rows (header block,
// column names, a unit row, a side header beside the samples, sequence numbers with a start
// and an increment, several value columns, decimal commas, the trigger's time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_lines.h"
#include "results/trace_rows.h"

namespace quibrex {

// A column of samples: its name in the file (empty when it has none), its number in the file
// from 1, and the power of ten of its unit (-3 for mV) with the unit as the file writes it and
// the unit's SI symbol ("s", "V", "A"; "" when the file gives none).
struct CaptureColumn {
  std::string name;
  int32_t number = 0;
  int32_t unit_power = 0;
  std::string unit;
  const char* unit_symbol = "";
};

// What the file says of its samples.
struct CaptureLayout {
  std::string error;        // the refusal of the layout itself, empty when it was found
  size_t data_line = 0;     // line of the first row of samples, 0 when the file has none
  size_t first_column = 0;  // index of the time's field: 0, or 3 or more beside a side header
  size_t columns = 0;       // fields of samples on a row, the time's included
  size_t header_rows = 0;   // lines of text before the samples, blank and comment lines apart
  bool blank = true;        // no line holds more than blanks
  bool side_header = false;
  bool decimal_comma = false;
  bool unit_row = false;  // a row of units under the names
  bool sequence = false;  // the first column numbers the samples: t = start + n * increment
  long double start = 0, increment = 0;  // seconds, for a sequence
  CaptureColumn time;
  std::vector<CaptureColumn> values;    // the value columns in the file's order
  std::optional<long double> trigger;   // the file's time (s) of the trigger its header gives
  std::string trigger_label;            // the header's name for it: "Trigger Time", ...
  std::optional<size_t> record_length;  // the samples a side header's Record Length counts

  // Nothing found beyond a time and a value on each row, under at most one header line (which
  // may name units without a prefix).
  bool Plain() const;
};

// The layout of a file's whole text (without a byte-order mark), named source in messages.
// A header block of any lines comes before the samples; its last line names the columns, or
// gives their units, the names then on the line before it.
CaptureLayout FindCaptureLayout(std::string_view text, std::string_view source);
// The same from the text's lines, read from their start as often as it needs.
CaptureLayout FindCaptureLayout(TextLines& lines, std::string_view source);

// The value columns a choice names, as indices in layout.values (-1 for none): "name:NAME" a
// column's name in any case, "number:N" its number in the file from 1, any other text the one
// column whose name it is or whose number it is; with no choice, the only value column. A text
// that is one column's name and another's number names both, and chooses neither.
struct ColumnChoice {
  int32_t index = -1;                 // the column chosen
  int32_t named = -1, numbered = -1;  // of an ambiguous choice: the column of each reading
  bool Ambiguous() const { return named >= 0 && numbered >= 0; }
};
ColumnChoice ChooseValueColumn(const CaptureLayout& layout, std::string_view choice);

// The index in layout.values of the column a choice names, as ChooseValueColumn reads it.
int32_t ValueColumnIndex(const CaptureLayout& layout, std::string_view choice);

// The choice "number:N" of a value column, which names it in any file.
std::string ColumnNumberChoice(const CaptureColumn& column);

// A value column as messages and the window name it: "CH1 (column 2)", or "column 2".
std::string ColumnText(const CaptureColumn& column);

}  // namespace quibrex
