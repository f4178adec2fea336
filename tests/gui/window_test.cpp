// The main window and the design dialog as start-up leaves them.
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextBlock>
#include <QtTest>

#include "app/controls.h"
#include "gui_support.h"

using namespace quibrex;

namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

template <class T>
T* Child(QWidget* window, const char* name) {
  T* found = window->findChild<T*>(name);
  if (found == nullptr) qWarning("no control %s", name);
  return found;
}

// A control's rectangle in the window's client area below the menu bar, whichever pane holds it.
QRect InWindow(const QWidget* widget) {
  return QRect(widget->mapTo(Form1, QPoint(0, 0)) - QPoint(0, Form1->MenuBar->height()),
               widget->size());
}

// The heights of the menu bar and the status bar, by which the window is taller than its
// controls' area.
int BarsHeight() {
  return Form1->MenuBar->height() + Form1->StatusBar->height();
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::StartProgramWindows();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
  }

  void FocusStartsOnTheFirstField() {
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(QApplication::focusWidget(), Form1->edits[int(Edit::Ec1)]);
  }

  void CaptionSizeAndBackground() {
    QCOMPARE(Form1->windowTitle(), QString("Quibrex"));
    QCOMPARE(QApplication::applicationName(), QString("Quibrex"));
    QCOMPARE(QApplication::applicationDisplayName(), QString("Quibrex"));
    QCOMPARE(Form1->size(), QSize(922, 685 + BarsHeight()));
    QCOMPARE(Form1->palette().color(QPalette::Window), Form1->palette().color(QPalette::Button));
    // Every control lies within the client area.
    for (QWidget* child : Form1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      QVERIFY2(Form1->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
  }

  void CentredOnTheScreen() {
    const QRect area = Form1->screen()->availableGeometry();
    // Centred by the outer size; on a screen smaller than that, the corner stays on it.
    QCOMPARE(Form1->pos(),
             QPoint(area.x() + std::max(0, (area.width() - 930) / 2),
                    area.y() + std::max(0, (area.height() - 719 - BarsHeight()) / 2)));
    QVERIFY(area.contains(Form1->pos()));
  }

  void Fonts() {
    QCOMPARE(Form1->font().family(), QString("MS Sans Serif"));
    QCOMPARE(Form1->font().pixelSize(), 11);
    QCOMPARE(QFontInfo(Form1->font()).family(), QString("Liberation Sans"));
    QCOMPARE(QFontInfo(Form1->edits[0]->font()).family(), QString("Liberation Sans"));
    QCOMPARE(Form1->Memo1->font().family(), QString("Courier New"));
    QCOMPARE(Form1->Memo1->font().pixelSize(), 11);
    QCOMPARE(QFontInfo(Form1->Memo1->font()).family(), QString("Liberation Mono"));
    QVERIFY(QFontInfo(Form1->Memo1->font()).fixedPitch());
    QCOMPARE(QFontInfo(Form2->font()).family(), QString("Liberation Sans"));
    QCOMPARE(Form2->font().pixelSize(), 11);
  }

  void EditBoxes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("label");
    const int tops[kMainEditCount] = {8,   32,  56,  80,  104, 128, 152, 176, 200,
                                      224, 248, 272, 296, 320, 344, 368, 392};
    const int label_widths[kMainEditCount] = {13, 12, 14, 13, 12, 14, 18, 32, 38,
                                              23, 26, 23, 26, 29, 39, 39, 41};
    for (int i = 0; i < kMainEditCount; ++i)
      QTest::newRow(kEdits[i].name.data())
          << i << QRect(56, tops[i], 121, 21) << QRect(8, tops[i] + 8, label_widths[i], 13);
  }

  void EditBoxes() {
    QFETCH(int, index);
    QFETCH(QRect, geometry);
    QFETCH(QRect, label);
    const EditInfo& info = kEdits[index];
    QLineEdit* edit = Child<QLineEdit>(Form1, info.name.data());
    QVERIFY(edit != nullptr);
    QCOMPARE(edit, Form1->edits[index]);
    QCOMPARE(edit->geometry(), geometry);
    QCOMPARE(edit->text(), Latin1(info.initial));
    // The label whose top is 8 below the field's carries the field's caption.
    QLabel* caption = nullptr;
    for (QLabel* candidate : Form1->findChildren<QLabel*>())
      if (candidate->geometry().topLeft() == label.topLeft()) caption = candidate;
    QVERIFY(caption != nullptr);
    QCOMPARE(caption->text(), Latin1(info.label));
    QCOMPARE(caption->height(), label.height());
    QVERIFY(caption->width() >= label.width());
    QCOMPARE(caption->focusPolicy(), Qt::NoFocus);
  }

  void LabelNames() {
    const char* names[] = {"Label1",  "Label2",  "Label3",  "Label4",  "Label5",  "Label6",
                           "Label7",  "Label8",  "Label9",  "Label10", "Label11", "Label12",
                           "Label13", "Label14", "Label15", "Label16", "Label17"};
    for (const char* name : names) QVERIFY2(Child<QLabel>(Form1, name) != nullptr, name);
    QCOMPARE(Child<QLabel>(Form1, "Label14")->text(), QString("VC1(0)"));
    QCOMPARE(Child<QLabel>(Form1, "Label15")->text(), QString("Intial tol."));
  }

  void Buttons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Bplot") << "Bplot" << QRect(184, 344, 105, 25) << "Plot" << true;
    QTest::newRow("Bdesign") << "Bdesign" << QRect(184, 376, 105, 25) << "Design" << true;
    QTest::newRow("Button1") << "Button1" << QRect(184, 408, 105, 25) << "Save table" << true;
    QTest::newRow("Boptimize") << "Boptimize" << QRect(232, 440, 57, 25) << "Optimize" << true;
    QTest::newRow("Bstop") << "Bstop" << QRect(232, 472, 57, 25) << "Stop" << false;
  }

  void Buttons() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    auto* button = Child<QPushButton>(Form1, name.toLatin1().constData());
    QVERIFY(button != nullptr);
    QCOMPARE(InWindow(button), geometry);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->isEnabled(), enabled);
  }

  void PlotArea() {
    QCOMPARE(Form1->PaintBox1->objectName(), QString("PaintBox1"));
    QCOMPARE(InWindow(Form1->PaintBox1), QRect(184, 8, 729, 329));
    QCOMPARE(Form1->PaintBox1->image().size(), QSize(729, 329));
    QCOMPARE(Form1->PaintBox1->canvas().Width(), 729);
    QCOMPARE(Form1->PaintBox1->canvas().Height(), 329);
  }

  void ElementList() {
    QListWidget* list = Child<QListWidget>(Form1, "LBelemento");
    QVERIFY(list != nullptr);
    QCOMPARE(InWindow(list), QRect(184, 448, 33, 97));
    QCOMPARE(list->count(), int(kElementItems.size()));
    for (int i = 0; i < list->count(); ++i) {
      QCOMPARE(list->item(i)->text(), Latin1(kElementItems[i]));
      QCOMPARE(list->visualItemRect(list->item(i)).height(), 13);
    }
    QVERIFY(list->selectionMode() == QAbstractItemView::ExtendedSelection ||
            list->selectionMode() == QAbstractItemView::MultiSelection);
    QVERIFY(list->selectedItems().isEmpty());
    // All seven items fit without scrolling.
    QVERIFY(list->visualItemRect(list->item(6)).bottom() < list->viewport()->height());
  }

  void CriterionGroup() {
    QGroupBox* group = Child<QGroupBox>(Form1, "RGopt");
    QVERIFY(group != nullptr);
    QCOMPARE(group->geometry(), QRect(8, 440, 169, 105));
    QCOMPARE(group->title(), QString("Optimize for:"));
    const QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
    QCOMPARE(items.size(), qsizetype(kCriterionItems.size()));
    for (int i = 0; i < int(kCriterionItems.size()); ++i) {
      QAbstractButton* item = Form1->RGoptItems->button(i);
      QCOMPARE(item->text(), Latin1(kCriterionItems[i]));
      QCOMPARE(item->isChecked(), i == 0);
      QVERIFY(group->rect().contains(item->geometry()));
      // The caption fits the button.
      QVERIFY2(item->sizeHint().width() <= item->width(),
               qPrintable(QString("%1 > %2").arg(item->sizeHint().width()).arg(item->width())));
    }
    QCOMPARE(ThePlatform().RadioIndex(), 0);
  }

  void LogHoldsTheInitialText() {
    QPlainTextEdit* memo = Child<QPlainTextEdit>(Form1, "Memo1");
    QVERIFY(memo != nullptr);
    QCOMPARE(InWindow(memo), QRect(296, 344, 617, 329));
    QCOMPARE(memo->blockCount(), 21);
    for (int i = 0; i < 21; ++i)
      QCOMPARE(memo->document()->findBlockByNumber(i).text(), Latin1(kInitialLog[i]));
    QCOMPARE(memo->document()->findBlockByNumber(5).text(), QString("        k12"));
    QCOMPARE(memo->document()->findBlockByNumber(7).text(), QString("|      |   |      |"));
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }

  void TabOrder() {
    // The tab order of the window, not its visual order; the group counts by its buttons.
    const QStringList expected = {
        "Ec1",   "El1",        "Er1",         "Ec2",       "El2",     "Er2",     "Ek12",
        "Evc1",  "Ert",        "Etmin",       "Etmax",     "Eymin",   "Eymax",   "Epts",
        "Etol1", "Etol2",      "Etentativas", "Bplot",     "Bdesign", "Button1", "Boptimize",
        "Bstop", "LBelemento", "RGopt",       "PaintBox1", "Memo1"};
    QStringList chain;
    QWidget* widget = Form1->edits[0];
    for (int step = 0; step < 200 && (chain.isEmpty() || widget != Form1->edits[0]); ++step) {
      if (widget->focusPolicy() & Qt::TabFocus) {
        QString name = widget->objectName();
        if (qobject_cast<QRadioButton*>(widget) != nullptr) name = "RGopt";
        if (widget->window() == Form1 && expected.contains(name) &&
            (chain.isEmpty() || chain.last() != name))
          chain << name;
      }
      widget = widget->nextInFocusChain();
    }
    QCOMPARE(chain, expected);
    for (QLabel* label : Form1->findChildren<QLabel*>())
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
  }

  void TabEntersTheCriterionGroupOnceAtItsCheckedItem() {
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    const QStringList expected = {"LBelemento", "EarcVoltage", "Equench", "RGopt0",
                                  "PaintBox1",  "Memo1",       "Ec1"};
    Form1->Boptimize->setFocus();
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    // Stop is disabled at start, so Tab passes over it.
    QCOMPARE(visited, expected);
    // The log passes Tab on instead of taking it as text.
    const QString text = Form1->Memo1->toPlainText();
    Form1->Memo1->setFocus();
    QTest::keyClick(Form1->Memo1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form1->edits[int(Edit::Ec1)]);
    QCOMPARE(Form1->Memo1->toPlainText(), text);
  }

  void DesignDialog() {
    QVERIFY(Form2 != nullptr);
    QVERIFY(!Form2->isVisible());
    QCOMPARE(Form2->windowTitle(), QString("Ideal Tesla Coil Design"));
    QCOMPARE(Form2->pos(), QPoint(179, 74));
    QVERIFY(Form2->width() <= 347 && Form2->height() <= 185);
    QCOMPARE(Form2->palette().color(QPalette::Window), Form2->palette().color(QPalette::Button));
    const char* names[] = {"Ek", "El", "Ec1", "El2", "Ec2"};
    const QRect places[] = {{40, 32, 121, 21},
                            {40, 56, 121, 21},
                            {200, 32, 121, 21},
                            {200, 56, 121, 21},
                            {200, 80, 121, 21}};
    const char* texts[] = {"1", "2", "1e-9", "100e-3", "10e-12"};
    for (int i = 0; i < 5; ++i) {
      QLineEdit* edit = Child<QLineEdit>(Form2, names[i]);
      QVERIFY(edit != nullptr);
      QCOMPARE(edit->geometry(), places[i]);
      QCOMPARE(edit->text(), QString(texts[i]));
      QCOMPARE(edit, Form2->edits[i]);
    }
    QPushButton* apply = Child<QPushButton>(Form2, "Bapply");
    QCOMPARE(apply->geometry(), QRect(16, 112, 75, 25));
    QCOMPARE(apply->text(), QString("Apply"));
    QCheckBox* update = Child<QCheckBox>(Form2, "CBupdate");
    QCOMPARE(update->geometry(), QRect(112, 120, 97, 17));
    QCOMPARE(update->text(), QString("Update"));
    QVERIFY(update->isChecked());
    QVERIFY(ThePlatform().UpdateChecked());
    for (QWidget* child : Form2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      QVERIFY2(Form2->rect().contains(child->geometry()), qPrintable(child->objectName()));
  }

  void DesignDialogLabels() {
    struct Expected {
      const char* name;
      QPoint at;
      const char* text;
      bool emphasised;
    };
    const Expected labels[] = {
        {"Label7", {16, 8}, "Mode:", false}, {"Label1", {16, 40}, "k", true},
        {"Label2", {16, 64}, "l", true},     {"Label8", {176, 8}, "Elements:", false},
        {"Label4", {176, 40}, "C1", false},  {"Label5", {176, 64}, "L2", false},
        {"Label6", {176, 88}, "C2", false},
    };
    for (const Expected& expected : labels) {
      QLabel* label = Child<QLabel>(Form2, expected.name);
      QVERIFY2(label != nullptr, expected.name);
      QCOMPARE(label->pos(), expected.at);
      QCOMPARE(label->text(), QString(expected.text));
      QCOMPARE(label->font().bold(), expected.emphasised);
      QCOMPARE(label->font().italic(), expected.emphasised);
      QVERIFY(label->width() >= label->sizeHint().width());
    }
  }

  void DesignDialogTabOrder() {
    const QStringList expected = {"Ek", "El", "Ec1", "El2", "Ec2", "Bapply", "CBupdate"};
    QStringList chain;
    QWidget* widget = Form2->edits[0];
    for (int step = 0; step < 50 && chain.size() < expected.size(); ++step) {
      if ((widget->focusPolicy() & Qt::TabFocus) && widget->window() == Form2)
        chain << widget->objectName();
      widget = widget->nextInFocusChain();
    }
    QCOMPARE(chain, expected);
  }

  void CaptionsAsTheWindowSystemShowsThem() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server");
    const QString xprop = QStandardPaths::findExecutable("xprop");
    if (xprop.isEmpty()) QSKIP("needs xprop");
    Form2->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2)}) {
      QProcess query;
      query.start(xprop, {"-id", QString::number(window->winId()), "_NET_WM_NAME"});
      QVERIFY(query.waitForFinished(10000));
      const QString shown = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
      QCOMPARE(shown, QString("_NET_WM_NAME(UTF8_STRING) = \"%1\"").arg(window->windowTitle()));
    }
    Form2->hide();
  }

  void PlatformReadsTheFields() {
    for (int i = 0; i < kEditCount; ++i)
      QCOMPARE(ThePlatform().EditText(static_cast<Edit>(i)), std::string(kEdits[i].initial));
    for (int i = 0; i < 7; ++i) {
      QVERIFY(!ThePlatform().ListSelected(i));
      QCOMPARE(ThePlatform().ListItem(i), std::string(kElementItems[i]));
    }
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
