// The windows' tooltips and the status bar's hints, kept in one table: what each field holds,
// its unit and an example, and what each command, the element list and each criterion does.
#pragma once

#include <QString>
#include <string_view>

#include "app/platform.h"

namespace quibrex {

// The commands of both windows that carry a tooltip.
enum class Command {
  kPlot,
  kDesign,
  kSaveTable,
  kOptimize,
  kStop,
  kApply,
  kUpdate,
  kFromCircuit,
  kClose,
  kGeometry,
  kTuneTap,
  kModeTap,
  kApplyGeometry,
};

// The tooltip of field edit: "name — what it is, in unit, e.g. example".
QString FieldTip(Edit edit);

// The short hint the status bar shows while field edit has the focus.
QString FieldHint(Edit edit);

// The tooltip and the status bar's hint of a spark-gap setting's field.
QString GapFieldTip(GapField field);
QString GapFieldHint(GapField field);

// The same for a setting of the driven coil, and the status hint of Run › Drive….
QString DriveFieldTip(DriveField field);
QString DriveFieldHint(DriveField field);
QString DriveWindowTip();

QString CommandTip(Command command);

// What criterion index (the group's order, 0..4) keeps of a trial, in one sentence.
QString CriterionTip(int index);
QString CriterionGroupTip();

QString ElementListTip();

// The geometry dialog's tooltip of the description's key (as the list of keys spells it):
// "SecondaryDiameter — the secondary form's outer diameter, a length, e.g. 110mm"; and the
// example alone, which the key's empty field shows.
QString DescriptionTip(std::string_view key);
QString DescriptionExample(std::string_view key);

// The design dialog's line on what mode k:l means.
QString ModeLine();

}  // namespace quibrex
