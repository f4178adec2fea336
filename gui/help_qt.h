// The program's help page and its About box.
#pragma once

class QWidget;

namespace quibrex {

// Shows the help page, kept in the program's resources, in a browser window beside parent's
// window, without making it modal; a second call brings the same window to the front.
void ShowHelp(QWidget* parent);

// The About box over parent: the program's name and version, what it does, the Qt version.
void ShowAbout(QWidget* parent);

// A dialog's keys: Esc hides it as its Close button does, and F1 opens the help page as in the
// main window.
void AddDialogKeys(QWidget& dialog);

}  // namespace quibrex
