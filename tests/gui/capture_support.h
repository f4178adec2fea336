// Synthetic scope captures as files for the window tests and the screenshots: a capture made by
// the reference solution (synthetic_capture.h) written as the CSV text a scope saves, in the
// file's own units and time.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>

#include "results/measured_trace.h"
#include "synthetic_capture.h"

namespace quibrex::test {

// The capture as a scope's CSV: a header line, then "time,value" rows of the file's units,
// file time = t + offset and file value = v / scale, with 21 significant digits.
inline QByteArray CaptureText(const MeasuredTrace& capture, long double scale, long double offset,
                              const char* header = "Time (s),Channel 1") {
  QByteArray text = QByteArray(header) + "\n";
  char row[96];
  for (size_t k = 0; k < capture.t.size(); ++k) {
    std::snprintf(row, sizeof row, "%.21Lg,%.21Lg\n", capture.t[k] + offset, capture.v[k] / scale);
    text += row;
  }
  return text;
}

// Writes bytes into the file at path; false when that fails.
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace quibrex::test
