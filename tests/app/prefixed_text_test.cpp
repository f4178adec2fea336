// Values with an SI prefix, as the plot's readout and the fit's log show them: nine significant
// digits, the prefix and the unit. Every expected text is written out by hand.
#include <gtest/gtest.h>

#include <limits>

#include "app/number_format.h"

namespace quibrex {
namespace {

TEST(PrefixedText, NineSignificantDigitsWithThePrefix) {
  struct Case {
    long double v;
    const char* unit;
    const char* text;
  };
  const Case cases[] = {
      {12.3456789e-6L, "s", "12.3456789 \xB5s"},
      {-84123.456789L, "V", "-84.1234568 kV"},
      {20000, "V", "20.0000000 kV"},
      {4.7e-9L, "s", "4.70000000 ns"},
      {0.5L, "V", "500.000000 mV"},
      {1, "V", "1.00000000 V"},
      {0, "V", "0.00000000 V"},
      {999.9999999L, "V", "1.00000000 kV"},    // the rounding carries into the next prefix
      {-999.99999949L, "V", "-999.999999 V"},  // and here it does not
      {3.2e-16L, "s", "0.32000000 fs"},        // below the smallest prefix
      {std::numeric_limits<long double>::quiet_NaN(), "V", "undefined"},
      {std::numeric_limits<long double>::infinity(), "V", "undefined"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrefixedText(c.v, c.unit), c.text) << double(c.v);
}

}  // namespace
}  // namespace quibrex
