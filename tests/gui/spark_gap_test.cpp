// The window's "Spark gap" group: its two fields typed into with the keyboard, Enter there
// running Plot with the report's Spark gap block, a refused text naming the setting, the group
// within the window at its first size, and Save design and Open design carrying the settings.
// The "Drive" group that Run › Drive… shows: its six fields typed into, saved, reopened, marked
// in the title and undone, Enter there running Plot, and its refusals, a drive beside a spark
// gap among them.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <array>

#include "app/drive_fields.h"
#include "app/gap_fields.h"
#include "app/parameters.h"
#include "design/fit.h"
#include "gui/design_files_qt.h"
#include "gui/field_history_qt.h"
#include "gui/window_command_qt.h"
#include "gui_support.h"
#include "results/measured_trace.h"
#include "switched_reference.h"

using namespace quibrex;

namespace {

using test::LogFrom;
using test::LogLines;

QLineEdit* GapEdit(GapField field) {
  return Form1->gap_edits[size_t(field)];
}

QLineEdit* DriveEdit(DriveField field) {
  return Form1->drive_edits[size_t(field)];
}

// The texts typed into the drive's fields, by DriveField.
void TypeDrive(const std::array<const char*, kDriveFieldCount>& texts);

// Replaces the field's text by typing it key by key.
void TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QCOMPARE(field->text(), text);
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void TypeDrive(const std::array<const char*, kDriveFieldCount>& texts) {
  for (int i = 0; i < kDriveFieldCount; ++i) TypeInto(DriveEdit(DriveField(i)), texts[size_t(i)]);
}

// Run › Drive… by its key, Ctrl+D, in the main window; true when the drive's window is active.
bool ShowDriveWindow() {
  Form1->activateWindow();
  if (!QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; })) return false;
  QTest::keyClick(Form1->edits[0], Qt::Key_D, Qt::ControlModifier);
  return QTest::qWaitFor([] { return QApplication::activeWindow() == Form1->DriveWindow; });
}

constexpr std::array<const char*, kDriveFieldCount> kDriveDefaults = {"none", "0",    "0",
                                                                      "0",    "none", "stop"};

}  // namespace

class SparkGapTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(test::StartProgramAndWaitForFirstPicture()); }

  void TheGroupStandsUnderTheElementListWithItsDefaults() {
    QVERIFY(Form1->GapGroup->isVisible());
    QCOMPARE(Form1->GapGroup->title(), QString("Spark gap"));
    QCOMPARE(GapEdit(GapField::kArcVoltage)->text(), QString("0"));
    QCOMPARE(GapEdit(GapField::kQuench)->text(), QString("never"));
    const QRect group(Form1->GapGroup->mapTo(Form1, QPoint(0, 0)), Form1->GapGroup->size());
    const QRect list(Form1->LBelemento->mapTo(Form1, QPoint(0, 0)), Form1->LBelemento->size());
    QVERIFY(group.top() > list.bottom());
    QVERIFY(Form1->rect().contains(group));
    for (QLineEdit* field : Form1->gap_edits) QVERIFY(!field->toolTip().isEmpty());
  }

  // Enter in the Quench field runs Plot: the report gains its block; set back to the defaults,
  // the report is as before the settings.
  void EnterInAFieldPlotsWithTheGapsBlock() {
    test::BoxWatcher boxes;
    int first = LogLines();
    QTest::mouseClick(Form1->Bplot, Qt::LeftButton);
    const std::vector<std::string> plain = LogFrom(first);
    TypeInto(GapEdit(GapField::kArcVoltage), "0.1");
    TypeInto(GapEdit(GapField::kQuench), "notch 1");
    first = LogLines();
    QTest::keyClick(GapEdit(GapField::kQuench), Qt::Key_Return);
    const std::vector<std::string> with_gap = LogFrom(first);
    QCOMPARE(boxes.seen.size(), size_t(0));
    QVERIFY(Contains(with_gap, "Spark gap:"));
    QVERIFY(!Contains(plain, "Spark gap:"));
    QCOMPARE(with_gap.size(), plain.size() + 7);
    TypeInto(GapEdit(GapField::kArcVoltage), "0");
    TypeInto(GapEdit(GapField::kQuench), "never");
    first = LogLines();
    QTest::keyClick(GapEdit(GapField::kQuench), Qt::Key_Return);
    QCOMPARE(LogFrom(first), plain);
  }

  void ARefusedTextNamesTheSetting() {
    test::BoxWatcher boxes;
    TypeInto(GapEdit(GapField::kQuench), "soon");
    QTest::mouseClick(Form1->Bplot, Qt::LeftButton);
    QTRY_COMPARE(boxes.seen.size(), size_t(1));
    QVERIFY2(boxes.seen[0].text.contains("\"soon\" is not a valid value for Quench"),
             qPrintable(boxes.seen[0].text));
    TypeInto(GapEdit(GapField::kQuench), "never");
  }

  void SaveAndOpenCarryTheSettings() {
    QTemporaryDir folder;
    const QString path = folder.filePath("gap.txt");
    TypeInto(GapEdit(GapField::kArcVoltage), "50");
    TypeInto(GapEdit(GapField::kQuench), "after 4u");
    QVERIFY(Form1->Designs->SaveTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains("\nArcVoltage=50\nQuench=after 4u\n"), qPrintable(text));
    TypeInto(GapEdit(GapField::kArcVoltage), "0");
    TypeInto(GapEdit(GapField::kQuench), "never");
    QVERIFY(Form1->Designs->Open(path));
    QCOMPARE(GapEdit(GapField::kArcVoltage)->text(), QString("50"));
    QCOMPARE(GapEdit(GapField::kQuench)->text(), QString("after 4u"));
    TypeInto(GapEdit(GapField::kArcVoltage), "0");
    TypeInto(GapEdit(GapField::kQuench), "never");
    const QString plain = folder.filePath("plain.txt");
    QVERIFY(Form1->Designs->SaveTo(plain));
    QFile again(plain);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(again.readAll()).contains("ArcVoltage"));
  }

  // Run › "Fit the arc voltage too": a capture of IL1 with a 50 V arc, made by the switched
  // integration, fitted from R1 0.4 ohm and a 30 V arc with R1 selected, gives back R1 0.5 ohm
  // and 50 V in the fields; unticked, the fit leaves the arc as it is.
  void TheWindowsFitTakesTheArcVoltageWhenAsked() {
    const reference::Elements coil{10e-9L, 60e-6L, 0.5L, 15e-12L, 40e-3L, 60, 0.6L, 10000};
    reference::Gap gap;
    gap.varc = 50;
    std::vector<long double> t;
    for (int k = 0; k < 1500; ++k) t.push_back(30e-6L * k / 1499);
    const reference::SwitchedRun run = reference::SwitchedCircuit(coil, gap).Run(t, 30e-6L);
    MeasuredTrace capture;
    capture.settings.channel = TraceChannel::IL1;
    capture.source = "arc.csv";
    for (const reference::State& s : run.samples) {
      capture.t.push_back(s.t);
      capture.v.push_back(s.il1);
    }
    const std::pair<Edit, const char*> fields[] = {
        {Edit::Ec1, "10n"}, {Edit::El1, "60u"}, {Edit::Er1, "0.4"},  {Edit::Ec2, "15p"},
        {Edit::El2, "40m"}, {Edit::Er2, "60"},  {Edit::Ek12, "0.6"}, {Edit::Evc1, "10k"},
        {Edit::Ert, "1"},   {Edit::Etmin, "0"}, {Edit::Etmax, "30u"}};
    for (const auto& [edit, text] : fields) test::FieldOf(edit)->setText(text);
    GapEdit(GapField::kArcVoltage)->setText("30");
    GapEdit(GapField::kQuench)->setText("never");
    SetMeasuredTrace(std::move(capture));
    Form1->LBelemento->clearSelection();
    Form1->LBelemento->item(2)->setSelected(true);  // R1
    QAction* arc = Form1->findChild<QAction*>("MenuFitArcVoltage");
    QVERIFY(arc != nullptr && arc->isCheckable());
    arc->trigger();
    QVERIFY(FitArcVoltage);
    Form1->findChild<QAction*>("MenuFitTrace")->trigger();
    QTRY_COMPARE(RunningCommands(), 0);
    QVERIFY2(fabs(GapEdit(GapField::kArcVoltage)->text().toDouble() - 50) < 1e-4,
             qPrintable(GapEdit(GapField::kArcVoltage)->text()));
    QVERIFY2(
        fabsl(FieldValue(Edit::Er1, test::FieldOf(Edit::Er1)->text().toStdString()) - 0.5L) < 1e-8L,
        qPrintable(test::FieldOf(Edit::Er1)->text()));
    // Unticked: R1 alone from 0.4 ohm, the arc's 30 V left in its field.
    arc->trigger();
    QVERIFY(!FitArcVoltage);
    test::FieldOf(Edit::Er1)->setText("0.4");
    GapEdit(GapField::kArcVoltage)->setText("30");
    Form1->findChild<QAction*>("MenuFitTrace")->trigger();
    QTRY_COMPARE(RunningCommands(), 0);
    QCOMPARE(GapEdit(GapField::kArcVoltage)->text(), QString("30"));
    RemoveMeasuredTrace();
    GapEdit(GapField::kArcVoltage)->setText("0");
    Form1->LBelemento->clearSelection();
  }

  // The settings are the design's as the fields are: a change marks the title's star, so that
  // closing asks before it is lost, and a finished edit is one undo step.
  void AChangeMarksTheDesignAndUndoTakesItBack() {
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->History->RecordChanges("Before");
    QTemporaryDir folder;
    QVERIFY(Form1->Designs->SaveTo(folder.filePath("marked.txt")));
    QVERIFY(!Form1->Designs->Modified());
    TypeInto(GapEdit(GapField::kArcVoltage), "120");
    QVERIFY(Form1->Designs->Modified());
    QVERIFY(Form1->isWindowModified());
    QTest::keyClick(GapEdit(GapField::kArcVoltage), Qt::Key_Tab);  // the edit is finished
    QVERIFY(Form1->History->CanUndo());
    QTest::keyClick(GapEdit(GapField::kQuench), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(GapEdit(GapField::kArcVoltage)->text(), QString("0"));
    QVERIFY(!Form1->Designs->Modified());
  }

  // Ctrl+D, Run › Drive…, shows the "Drive" group in a window of its own (the button column has
  // no room for six more fields at the window's first and smallest sizes): its six fields at
  // their defaults with their tooltips, Tab going through them in order.
  void CtrlDShowsTheDriveGroupWithItsDefaults() {
    QVERIFY(!Form1->DriveWindow->isVisible());
    QVERIFY(ShowDriveWindow());
    QVERIFY(Form1->DriveGroup->isVisible());
    QCOMPARE(Form1->DriveGroup->title(), QString("Drive"));
    for (int i = 0; i < kDriveFieldCount; ++i) {
      QCOMPARE(DriveEdit(DriveField(i))->text(), QString(kDriveDefaults[size_t(i)]));
      QVERIFY(!DriveEdit(DriveField(i))->toolTip().isEmpty());
    }
    DriveEdit(DriveField::kDrive)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), DriveEdit(DriveField::kDrive));
    for (int i = 1; i < kDriveFieldCount; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), DriveEdit(DriveField(i)));
    }
  }

  // Enter in a drive's field runs Plot, of the driven coil: its report gains the Drive block
  // after the plain report's lines.
  void EnterInADriveFieldPlots() {
    QVERIFY(ShowDriveWindow());
    test::BoxWatcher boxes;
    int first = LogLines();
    QTest::mouseClick(Form1->Bplot, Qt::LeftButton);
    const std::vector<std::string> plain = LogFrom(first);
    TypeDrive({"half", "325", "100u", "200n", "400", "skip"});
    first = LogLines();
    QTest::keyClick(DriveEdit(DriveField::kBusVoltage), Qt::Key_Return);
    QCOMPARE(boxes.seen.size(), size_t(0));
    const std::vector<std::string> driven = LogFrom(first);
    QVERIFY(driven.size() > plain.size());
    QVERIFY(std::find(driven.begin(), driven.end(), "Drive:") != driven.end());
    QVERIFY(std::find(plain.begin(), plain.end(), "Drive:") == plain.end());
    TypeDrive(kDriveDefaults);
  }

  // The settings are the design's: typed key by key, they mark the title's star, Save design
  // writes them after the fields in their order, a finished edit is one undo step (Ctrl+Z in the
  // drive's window), and Open design brings them back; at the defaults no line is written.
  void TypedDriveSettingsAreSavedMarkedUndoneAndReopened() {
    QVERIFY(ShowDriveWindow());
    QTemporaryDir folder;
    Form1->History->RecordChanges("Before");
    QVERIFY(Form1->Designs->SaveTo(folder.filePath("plain.txt")));
    QVERIFY(!Form1->Designs->Modified());
    TypeInto(DriveEdit(DriveField::kDrive), "full");
    QVERIFY(Form1->Designs->Modified());
    QVERIFY(Form1->isWindowModified());
    QTest::keyClick(DriveEdit(DriveField::kDrive), Qt::Key_Tab);  // the edit is finished
    TypeDrive({"full", "325", "100u", "200n", "0.4k", "skip"});
    QTest::keyClick(DriveEdit(DriveField::kLimitMode), Qt::Key_Tab);
    const QString path = folder.filePath("driven.txt");
    QVERIFY(Form1->Designs->SaveTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.endsWith("\nAttempts=10\nDrive=full\nBusVoltage=325\nOnTime=100u\n"
                           "LeadTime=200n\nCurrentLimit=0.4k\nLimitMode=skip\n"),
             qPrintable(text));
    QVERIFY(!Form1->Designs->Modified());
    TypeInto(DriveEdit(DriveField::kLimitMode), "stop");
    QTest::keyClick(DriveEdit(DriveField::kLimitMode), Qt::Key_Tab);
    QVERIFY(Form1->Designs->Modified());
    DriveEdit(DriveField::kLimitMode)->setFocus();
    QTest::keyClick(DriveEdit(DriveField::kLimitMode), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(DriveEdit(DriveField::kLimitMode)->text(), QString("skip"));
    QVERIFY(!Form1->Designs->Modified());
    TypeDrive(kDriveDefaults);
    QVERIFY(Form1->Designs->Open(path));
    const char* const typed[] = {"full", "325", "100u", "200n", "0.4k", "skip"};
    for (int i = 0; i < kDriveFieldCount; ++i)
      QCOMPARE(DriveEdit(DriveField(i))->text(), QString(typed[i]));
    QVERIFY(!Form1->Designs->Modified());
    TypeDrive(kDriveDefaults);
    const QString plain = folder.filePath("again.txt");
    QVERIFY(Form1->Designs->SaveTo(plain));
    QFile again(plain);
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QString plain_text = QString::fromUtf8(again.readAll());
    QVERIFY2(plain_text.endsWith("\nAttempts=10\n"), qPrintable(plain_text));
  }

  // A refused text, and a drive beside a spark gap, show the error box naming them when Enter
  // runs Plot; a design file that sets both cannot be opened.
  void DriveRefusalsShowTheBox() {
    QCoreApplication::processEvents();  // the repaint the last Open asked for runs first
    QVERIFY(ShowDriveWindow());
    test::BoxWatcher boxes;
    TypeInto(DriveEdit(DriveField::kBusVoltage), "-5");
    QTest::keyClick(DriveEdit(DriveField::kBusVoltage), Qt::Key_Return);
    QTRY_COMPARE(boxes.seen.size(), size_t(1));
    QVERIFY2(boxes.seen[0].text.contains(
                 "\"-5\" is not a valid value for BusVoltage: write 0 or more volts, e.g. 325."),
             qPrintable(boxes.seen[0].text));
    TypeInto(DriveEdit(DriveField::kBusVoltage), "325");
    TypeInto(DriveEdit(DriveField::kDrive), "full");
    TypeInto(GapEdit(GapField::kArcVoltage), "50");
    QTest::keyClick(GapEdit(GapField::kArcVoltage), Qt::Key_Return);
    QTRY_COMPARE(boxes.seen.size(), size_t(2));
    QVERIFY2(boxes.seen[1].text.contains(
                 "Drive and ArcVoltage cannot both be set: a driven coil has no spark gap."),
             qPrintable(boxes.seen[1].text));
    TypeInto(GapEdit(GapField::kArcVoltage), "0");
    TypeDrive(kDriveDefaults);
    QTemporaryDir folder;
    const QString path = folder.filePath("both.txt");
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("C1=1n\nDrive=full\nQuench=notch 1\n");
    }
    QVERIFY(!Form1->Designs->Open(path));
    QTRY_COMPARE(boxes.seen.size(), size_t(3));
    QVERIFY2(boxes.seen[2].text.contains("cannot be opened") &&
                 boxes.seen[2].text.contains(
                     "Drive and Quench cannot both be set: a driven coil has no spark gap."),
             qPrintable(boxes.seen[2].text));
    QCOMPARE(DriveEdit(DriveField::kDrive)->text(), QString("none"));
    QCOMPARE(GapEdit(GapField::kQuench)->text(), QString("never"));
  }
};

QTEST_MAIN(SparkGapTest)
#include "spark_gap_test.moc"
