#include "gui/help_qt.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/fpu.h"
#include "gui/main_window_qt.h"

namespace quibrex {

namespace {

// The page as the resource file names it.
constexpr const char* kHelpPage = "qrc:/help/quibrex_help.html";

// The one help window, made at the first call.
QPointer<QDialog> help_window;

QDialog* MakeHelpWindow(QWidget* parent) {
  auto* window = new QDialog(parent != nullptr ? parent->window() : nullptr);
  window->setObjectName("HelpWindow");
  window->setWindowTitle("Quibrex help");
  window->setModal(false);
  window->resize(680, 600);
  auto* browser = new QTextBrowser(window);
  browser->setObjectName("HelpBrowser");
  browser->setOpenExternalLinks(true);
  browser->setSource(QUrl(kHelpPage));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
  QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::hide);
  auto* column = new QVBoxLayout(window);
  column->addWidget(browser);
  column->addWidget(buttons);
  return window;
}

}  // namespace

void ShowHelp(QWidget* parent) {
  FpuFlagsKept keep;
  if (help_window == nullptr) help_window = MakeHelpWindow(parent);
  help_window->show();
  help_window->raise();
  help_window->activateWindow();
}

void ShowAbout(QWidget* parent) {
  FpuFlagsKept keep;
  QMessageBox box(QMessageBox::Information, "About Quibrex",
                  QString("Quibrex %1\n\n"
                          "The exact free response of a Tesla coil's two coupled resonant loops: "
                          "waveforms, the energy at the secondary's voltage peak, the ideal "
                          "design for a mode k:l and the optimiser.\n\n"
                          "Qt %2")
                      .arg(QUIBREX_VERSION, qVersion()),
                  QMessageBox::Ok, parent);
  box.setObjectName("AboutBox");
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void AddDialogKeys(QWidget& dialog) {
  auto* close = new QAction(&dialog);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  close->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(close, &QAction::triggered, &dialog, &QWidget::hide);
  dialog.addAction(close);
  auto* help = new QAction(&dialog);
  help->setShortcut(QKeySequence(Qt::Key_F1));
  help->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(help, &QAction::triggered, &dialog, [&dialog] {
    ShowHelp(Form1 != nullptr ? static_cast<QWidget*>(Form1) : &dialog);
  });
  dialog.addAction(help);
}

}  // namespace quibrex
