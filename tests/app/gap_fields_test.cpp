// The spark gap's two settings as texts: what each reads as, what is refused and with which
// message, and which design-file lines they make.
#include "app/gap_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "app/fpu.h"
#include "app/input_error.h"

namespace quibrex {
namespace {

TEST(GapFields, ArcVoltageReadsByTheVoltRule) {
  struct Case {
    const char* text;
    long double volts;
  };
  const Case cases[] = {{"0", 0},      {"", 0},         {"50", 50},       {" 50 V ", 50},
                        {"0.2k", 200}, {"1.5kV", 1500}, {"500 mV", 0.5L}, {"2k2", 2200}};
  for (const Case& c : cases) EXPECT_EQ(ArcVoltageValue(c.text), c.volts) << c.text;
}

TEST(GapFields, QuenchReadsNeverNotchAndAfter) {
  struct Case {
    const char* text;
    QuenchKind kind;
    int notch;
    long double after;
  };
  const Case cases[] = {{"never", QuenchKind::kNever, 0, 0},
                        {"  NEVER ", QuenchKind::kNever, 0, 0},
                        {"notch 1", QuenchKind::kNotch, 1, 0},
                        {"Notch   12", QuenchKind::kNotch, 12, 0},
                        {"after 40u", QuenchKind::kAfter, 0, 40e-6L},
                        {"after 40 us", QuenchKind::kAfter, 0, 40e-6L},
                        {"after 1.5e-5", QuenchKind::kAfter, 0, 1.5e-5L},
                        {"after 0", QuenchKind::kAfter, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QuenchRule rule = QuenchValue(c.text);
    EXPECT_EQ(rule.kind, c.kind);
    EXPECT_EQ(rule.notch, c.notch);
    EXPECT_EQ(rule.after, c.after);
  }
}

// Each refusal names the setting and says what it accepts; a value beyond the range is refused
// as one below it.
TEST(GapFields, RefusalsNameTheSettingAndWhatItAccepts) {
  const std::string quench_rule =
      " is not a valid value for Quench: write never, notch N (N a whole number from 1) or "
      "after T (T a time, e.g. after 40u).";
  struct Case {
    GapField field;
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {GapField::kArcVoltage, "-5",
       "\"-5\" is not a valid value for ArcVoltage: write 0 or more volts, e.g. 50."},
      {GapField::kArcVoltage, "1e4933",
       "\"1e4933\" is not a valid value for ArcVoltage: write 0 or more volts, e.g. 50."},
      {GapField::kArcVoltage, "50 A",
       "\"50 A\" has the unit A, but ArcVoltage is in V: write e.g. 50 or 50V."},
      {GapField::kQuench, "notch 0", "\"notch 0\"" + quench_rule},
      {GapField::kQuench, "notch", "\"notch\"" + quench_rule},
      {GapField::kQuench, "notch 1.5", "\"notch 1.5\"" + quench_rule},
      {GapField::kQuench, "notch1", "\"notch1\"" + quench_rule},
      {GapField::kQuench, "after -1u", "\"after -1u\"" + quench_rule},
      {GapField::kQuench, "after 3 V", "\"after 3 V\"" + quench_rule},
      {GapField::kQuench, "sometimes", "\"sometimes\"" + quench_rule},
      {GapField::kQuench, "", "\"\"" + quench_rule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      CheckGapText(c.field, c.text);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// At the defaults, and for texts that read as them, no line; otherwise one per setting in order,
// as typed.
TEST(GapFields, DesignLinesOnlyForSettingsAwayFromTheirDefaults) {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(GapDesignLines(DefaultGapTexts()), Lines{});
  EXPECT_EQ(GapDesignLines({"0 V", " Never"}), Lines{});
  EXPECT_EQ(GapDesignLines({"50", "never"}), (Lines{{"ArcVoltage", "50"}}));
  EXPECT_EQ(GapDesignLines({"0", "notch 2"}), (Lines{{"Quench", "notch 2"}}));
  EXPECT_EQ(GapDesignLines({"0.2k", "after 40u"}),
            (Lines{{"ArcVoltage", "0.2k"}, {"Quench", "after 40u"}}));
}

TEST(GapFields, NamesAreFoundWithoutRegardToCase) {
  EXPECT_EQ(FindGapField(" arcvoltage "), GapField::kArcVoltage);
  EXPECT_EQ(FindGapField("QUENCH"), GapField::kQuench);
  EXPECT_FALSE(FindGapField("Varc").has_value());
  EXPECT_EQ(GapFieldName(GapField::kQuench), "Quench");
}

}  // namespace
}  // namespace quibrex
