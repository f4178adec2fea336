// The driven coil's six settings as texts: what each reads as, what is refused and with which
// message, which design-file lines they make, the refusal of a drive beside a spark gap, and
// the thread's Drive as a command's ReadParameters leaves it.
#include "app/drive_fields.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "app/command.h"
#include "app/fpu.h"
#include "app/gap_fields.h"
#include "app/input_error.h"
#include "app/parameters.h"
#include "support/headless_fixture.h"

namespace quibrex {
namespace {

TEST(DriveFields, WordsReadWithoutRegardToCaseAndBlanks) {
  EXPECT_EQ(DriveKindValue("none"), DriveKind::kNone);
  EXPECT_EQ(DriveKindValue(" FULL "), DriveKind::kFull);
  EXPECT_EQ(DriveKindValue("Half"), DriveKind::kHalf);
  EXPECT_EQ(LimitModeValue("stop"), LimitMode::kStop);
  EXPECT_EQ(LimitModeValue("  SKIP"), LimitMode::kSkip);
  EXPECT_FALSE(CurrentLimitValue(" None ").has_value());
}

// BusVoltage by the volt rule, OnTime and LeadTime by the time rule, CurrentLimit by the ampere
// rule: each value as the exponent form of the text reads.
TEST(DriveFields, QuantitiesReadByTheirFieldRules) {
  struct Case {
    DriveField field;
    const char* text;
    long double value;
  };
  const Case cases[] = {
      {DriveField::kBusVoltage, "0", 0},
      {DriveField::kBusVoltage, "", 0},
      {DriveField::kBusVoltage, "325", 325},
      {DriveField::kBusVoltage, " 325 V ", 325},
      {DriveField::kBusVoltage, "0.4k", 400},
      {DriveField::kBusVoltage, "1k2", 1200},
      {DriveField::kOnTime, "100u", 100e-6L},
      {DriveField::kOnTime, "100 us", 100e-6L},
      {DriveField::kOnTime, "1.5e-4", 1.5e-4L},
      {DriveField::kLeadTime, "200n", 200e-9L},
      {DriveField::kLeadTime, "0 s", 0},
      {DriveField::kCurrentLimit, "400", 400},
      {DriveField::kCurrentLimit, "0.4k", 400},
      {DriveField::kCurrentLimit, "400 A", 400},
      {DriveField::kCurrentLimit, "2.5mA", 2.5e-3L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    switch (c.field) {
      case DriveField::kBusVoltage:
        EXPECT_EQ(BusVoltageValue(c.text), c.value);
        break;
      case DriveField::kOnTime:
        EXPECT_EQ(OnTimeValue(c.text), c.value);
        break;
      case DriveField::kLeadTime:
        EXPECT_EQ(LeadTimeValue(c.text), c.value);
        break;
      default:
        EXPECT_EQ(CurrentLimitValue(c.text), c.value);
        break;
    }
  }
}

// Each refusal names the setting and says what it accepts; a value beyond the range is refused
// as one below it, and the floating-point flags stay as they were.
TEST(DriveFields, RefusalsNameTheSettingAndWhatItAccepts) {
  const std::string volts =
      " is not a valid value for BusVoltage: write 0 or more volts, e.g. 325.";
  const std::string on = " is not a valid value for OnTime: write 0 or more seconds, e.g. 100u.";
  const std::string lead =
      " is not a valid value for LeadTime: write 0 or more seconds, e.g. 200n.";
  const std::string limit =
      " is not a valid value for CurrentLimit: write none or a current above 0 A, e.g. 400 or "
      "400 A.";
  struct Case {
    DriveField field;
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {DriveField::kDrive, "quarter",
       "\"quarter\" is not a valid value for Drive: write none, full (a full bridge) or half (a "
       "half bridge)."},
      {DriveField::kDrive, "",
       "\"\" is not a valid value for Drive: write none, full (a full "
       "bridge) or half (a half bridge)."},
      {DriveField::kDrive, "full bridge",
       "\"full bridge\" is not a valid value for Drive: write none, full (a full bridge) or half "
       "(a half bridge)."},
      {DriveField::kBusVoltage, "-5", "\"-5\"" + volts},
      {DriveField::kBusVoltage, "1e4933", "\"1e4933\"" + volts},
      {DriveField::kBusVoltage, "325 A",
       "\"325 A\" has the unit A, but BusVoltage is in V: write e.g. 325 or 325V."},
      {DriveField::kBusVoltage, "nan",
       "\"nan\" is not a valid value for BusVoltage: write a number with an optional prefix and "
       "V, e.g. 325 or 325 V."},
      {DriveField::kOnTime, "-1u", "\"-1u\"" + on},
      {DriveField::kOnTime, "1e4933", "\"1e4933\"" + on},
      {DriveField::kLeadTime, "-0.1u", "\"-0.1u\"" + lead},
      {DriveField::kLeadTime, "2e4932k", "\"2e4932k\"" + lead},
      {DriveField::kCurrentLimit, "0", "\"0\"" + limit},
      {DriveField::kCurrentLimit, "", "\"\"" + limit},
      {DriveField::kCurrentLimit, "-400", "\"-400\"" + limit},
      {DriveField::kCurrentLimit, "1e4933", "\"1e4933\"" + limit},
      {DriveField::kCurrentLimit, "400 V", "\"400 V\"" + limit},
      {DriveField::kCurrentLimit, "inf", "\"inf\"" + limit},
      {DriveField::kLimitMode, "halt",
       "\"halt\" is not a valid value for LimitMode: write stop or skip."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::feclearexcept(FE_ALL_EXCEPT);
    try {
      CheckDriveText(c.field, c.text);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID), 0);
  }
}

// At the defaults, and for texts that read as them, no line; otherwise one per setting in order,
// as typed, a text that is no value included.
TEST(DriveFields, DesignLinesOnlyForSettingsAwayFromTheirDefaults) {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(DriveDesignLines(DefaultDriveTexts()), Lines{});
  EXPECT_EQ(DriveDesignLines({" None", "0 V", "0s", "", "NONE", "Stop "}), Lines{});
  EXPECT_EQ(DriveDesignLines({"full", "0", "0", "0", "none", "stop"}), (Lines{{"Drive", "full"}}));
  EXPECT_EQ(DriveDesignLines({"none", "0", "0", "0", "none", "skip"}),
            (Lines{{"LimitMode", "skip"}}));
  EXPECT_EQ(DriveDesignLines({"half", "325", "100u", "200n", "0.4k", "skip"}),
            (Lines{{"Drive", "half"},
                   {"BusVoltage", "325"},
                   {"OnTime", "100u"},
                   {"LeadTime", "200n"},
                   {"CurrentLimit", "0.4k"},
                   {"LimitMode", "skip"}}));
  EXPECT_EQ(DriveDesignLines({"none", "-5", "0", "0", "none", "stop"}),
            (Lines{{"BusVoltage", "-5"}}));
}

TEST(DriveFields, NamesAreFoundWithoutRegardToCase) {
  const char* const names[] = {"Drive",    "BusVoltage",   "OnTime",
                               "LeadTime", "CurrentLimit", "LimitMode"};
  for (int i = 0; i < kDriveFieldCount; ++i) {
    const DriveField field = static_cast<DriveField>(i);
    EXPECT_EQ(DriveFieldName(field), names[i]);
    EXPECT_EQ(FindDriveField(" " + std::string(names[i]) + " "), field);
  }
  EXPECT_EQ(FindDriveField("busvoltage"), DriveField::kBusVoltage);
  EXPECT_EQ(FindDriveField("CURRENTLIMIT"), DriveField::kCurrentLimit);
  EXPECT_FALSE(FindDriveField("Bus voltage").has_value());
  EXPECT_FALSE(FindDriveField("ArcVoltage").has_value());
}

// A drive beside a gap setting away from its default is refused naming both; texts that read
// as the gap's defaults, or no drive, are not.
TEST(DriveFields, ADriveBesideASparkGapIsRefusedNamingBoth) {
  struct Case {
    const char* drive;
    const char* arc;
    const char* quench;
    const char* refusal;  // empty: accepted
  };
  const Case cases[] = {
      {"full", "50", "never",
       "Drive and ArcVoltage cannot both be set: a driven coil has no "
       "spark gap."},
      {"half", "0", "notch 1",
       "Drive and Quench cannot both be set: a driven coil has no spark "
       "gap."},
      {"full", "0", "after 0",
       "Drive and Quench cannot both be set: a driven coil has no spark "
       "gap."},
      {"Half", "1m", "after 4u",
       "Drive and ArcVoltage cannot both be set: a driven coil has no "
       "spark gap."},
      {"full", "0 V", " Never", ""},
      {"none", "50", "notch 1", ""},
      // A text that is no value is its own setting's refusal, not this one's.
      {"sideways", "50", "never", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drive) + " " + c.arc + " " + c.quench);
    DriveTexts drive = DefaultDriveTexts();
    drive[size_t(DriveField::kDrive)] = c.drive;
    try {
      CheckDriveBesideGap(drive, {c.arc, c.quench});
      EXPECT_EQ(std::string(c.refusal), "");
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), c.refusal);
    }
  }
}

class DriveSettingsRead : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Drive = {};
  }
  void TearDown() override {
    Drive = {};
    HeadlessTest::TearDown();
  }
  void SetDrive(DriveField field, const std::string& text) {
    platform.drive_texts[size_t(field)] = text;
  }
};

// ReadParameters, which every command runs, leaves the thread's Drive holding the settings'
// values.
TEST_F(DriveSettingsRead, ACommandsReadLeavesDriveHoldingTheSettings) {
  SetDrive(DriveField::kDrive, "half");
  SetDrive(DriveField::kBusVoltage, "0.4k");
  SetDrive(DriveField::kOnTime, "100u");
  SetDrive(DriveField::kLeadTime, "200 ns");
  SetDrive(DriveField::kCurrentLimit, "350 A");
  SetDrive(DriveField::kLimitMode, "skip");
  ASSERT_TRUE(RunCommand(&ReadParameters));
  EXPECT_EQ(Drive.kind, DriveKind::kHalf);
  EXPECT_EQ(Drive.bus_voltage, 400);
  EXPECT_EQ(Drive.DriveVoltage(), 200);
  EXPECT_EQ(Drive.on_time, 100e-6L);
  EXPECT_EQ(Drive.lead_time, 200e-9L);
  EXPECT_TRUE(Drive.limited);
  EXPECT_EQ(Drive.current_limit, 350);
  EXPECT_EQ(Drive.limit_mode, LimitMode::kSkip);
  EXPECT_FALSE(Drive.AtDefaults());
  // Back at the default texts, the defaults.
  platform.drive_texts = DefaultDriveTexts();
  ASSERT_TRUE(RunCommand(&ReadParameters));
  EXPECT_TRUE(Drive.AtDefaults());
  EXPECT_FALSE(Drive.limited);
}

// A refused text stops the command with its message and leaves Drive as it was; so does a drive
// beside a gap, in the error box.
TEST_F(DriveSettingsRead, RefusalsStopTheCommandWithTheirMessage) {
  SetDrive(DriveField::kDrive, "full");
  SetDrive(DriveField::kBusVoltage, "325");
  ASSERT_TRUE(RunCommand(&ReadParameters));
  SetDrive(DriveField::kBusVoltage, "1e4933");
  EXPECT_FALSE(RunCommand(&ReadParameters));
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(platform.errors[0],
            "\"1e4933\" is not a valid value for BusVoltage: write 0 or more volts, e.g. 325.");
  EXPECT_EQ(Drive.bus_voltage, 325);
  SetDrive(DriveField::kBusVoltage, "325");
  platform.gap_texts = {"50", "never"};
  EXPECT_FALSE(RunCommand(&ReadParameters));
  ASSERT_EQ(platform.errors.size(), 2u);
  EXPECT_EQ(platform.errors[1],
            "Drive and ArcVoltage cannot both be set: a driven coil has no spark gap.");
  SetDrive(DriveField::kDrive, "none");
  EXPECT_TRUE(RunCommand(&ReadParameters));
}

}  // namespace
}  // namespace quibrex
