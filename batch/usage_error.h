// A fault of the command line: an unknown option or field name, an invalid number text, a
// missing file or an output that cannot be written. The program says what in one line and
// exits with status 2.
#pragma once

#include <stdexcept>

namespace quibrex {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quibrex
