// The window's "Spark gap" group: its two fields typed into with the keyboard, Enter there
// running Plot with the report's Spark gap block, a refused text naming the setting, the group
// within the window at its first size, and Save design and Open design carrying the settings.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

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
};

QTEST_MAIN(SparkGapTest)
#include "spark_gap_test.moc"
