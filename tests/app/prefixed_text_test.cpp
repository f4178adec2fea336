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

// Rounding to nine digits may carry into one more whole digit: the text then keeps nine digits
// with one decimal fewer, and a carry into 1000 moves on to the next prefix.
TEST(PrefixedText, ACarryKeepsNineSignificantDigits) {
  struct Case {
    long double v;
    const char* unit;
    const char* text;
  };
  const Case cases[] = {
      {9.99999999996L, "V", "10.0000000 V"},
      {99.9999999996L, "V", "100.000000 V"},
      {999.9999999996L, "V", "1.00000000 kV"},
      {-9.99999999996L, "V", "-10.0000000 V"},
      {-99.9999999996L, "V", "-100.000000 V"},
      {0.999999999996L, "V", "1.00000000 V"},  // from milli up to no prefix
      {9.99999999996e-15L, "V", "10.0000000 fV"},
      {99.9999999996e-12L, "s", "100.000000 ps"},
      {9.99999999996e-6L, "s", "10.0000000 \xB5s"},
      {99.9999999996e-3L, "A", "100.000000 mA"},
      {9.99999999996e3L, "V", "10.0000000 kV"},
      {99.9999999996e9L, "V", "100.000000 GV"},
      {999.9999999996e-15L, "V", "1.00000000 pV"},
      {999.9999999996e12L, "V", "1000.00000 TV"},  // no prefix beyond tera to carry into
      // Just below each carry the digits stay.
      {9.999999994L, "V", "9.99999999 V"},
      {99.99999994L, "V", "99.9999999 V"},
      {999.9999994L, "V", "999.999999 V"},
      {-9.999999994e-9L, "s", "-9.99999999 ns"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrefixedText(c.v, c.unit), c.text) << double(c.v);
}

}  // namespace
}  // namespace quibrex
