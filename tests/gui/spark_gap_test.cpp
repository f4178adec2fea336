// The window's "Spark gap" group: its two fields typed into with the keyboard, Enter there
// running Plot with the report's Spark gap block, a refused text naming the setting, the group
// within the window at its first size, and Save design and Open design carrying the settings.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "app/gap_fields.h"
#include "gui/design_files_qt.h"
#include "gui/field_history_qt.h"
#include "gui_support.h"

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
