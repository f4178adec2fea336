// Design files in the main window: Open design, Save design, Save design as, the recent designs,
// and Save table as. Designs are read and written by the batch program's own routines
// (app/design_file.h), so a file saved here opens with --file and --save output opens here.
// The file dialogs are asked through the window's replaceable choosers, ChooseOpenFile
// (gui/measured_trace_qt.h) and ChooseSaveFile (gui/plot_export_qt.h).
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/fields.h"
#include "app/gap_fields.h"
#include "geometry/description_lines.h"

class QWidget;

namespace quibrex {

class TForm1;

// The answer to "the design has changed: save it?".
enum class UnsavedChoice { Save, Discard, Cancel };
// Asks it for the design file named file_name: a box with Save, Discard and Cancel by default;
// tests put their own answer here.
using UnsavedQuestion = UnsavedChoice (*)(QWidget* parent, const QString& file_name);
extern UnsavedQuestion AskUnsaved;

// The most designs the recent list keeps.
inline constexpr int kRecentDesigns = 8;

// The design file of a main window: its actions, each added to the window so that its shortcut
// works wherever the focus is in it, and the file the fields were last opened from or saved to.
// Before the first Open or Save the window has no design file: its title stays "Quibrex" and
// closing it asks nothing. Once it has one, the title is "<file name>[*] — Quibrex", with the
// star while the fields' texts differ from the file's, and closing or opening another design
// with such changes asks whether to save them.
class DesignFiles final : public QObject {
  Q_OBJECT

 public:
  explicit DesignFiles(TForm1& window);

  QAction* OpenAction = nullptr;         // "Open design…", Ctrl+O
  QAction* SaveAction = nullptr;         // "Save design", Ctrl+S: Save as while there is no file
  QAction* SaveAsAction = nullptr;       // "Save design as…"
  QMenu* RecentMenu = nullptr;           // "Recent designs": the last kRecentDesigns files
  QAction* SaveTableAsAction = nullptr;  // "Save table as…"

  // Sets the seventeen fields from the design file at path, each field the file does not name
  // to its start text, as the batch program's --file does. A file that cannot be read or has a
  // wrong line shows the error box, naming the file and the line, and changes no field. True
  // when the design was opened.
  bool Open(const QString& path);
  // Writes the fields' texts to the design file, or asks for one as SaveAs when there is none.
  bool Save();
  // Asks for a file and writes the fields' texts to it (".qbx" added to a name without one).
  bool SaveAs();
  // Writes the fields' texts to the design file at path by the output rule; a failure shows
  // the error box and leaves the earlier file as it was. True when written.
  bool SaveTo(const QString& path);
  // Asks for a file and runs Save table into it.
  void SaveTableAs();
  // Whether the fields' changes may be given up: true when there are none, or the user saved
  // them or chose to discard them; false when the user cancelled or the save failed.
  bool MayDiscardChanges();

  // The design file's absolute path; empty before the first Open or Save.
  const QString& path() const { return path_; }
  // Whether the fields' texts differ from the design file's.
  bool Modified() const;
  // The window's own title: "Quibrex", or "<file name>[*] — Quibrex" with a design file.
  QString Title() const;
  // The recent designs, the last opened or saved first.
  static QStringList RecentFiles();

  // The coil's description the design holds, as the file gave it or the geometry dialog last
  // set it; a save writes it after the fields, and a change to it counts as the design's.
  const geometry::DescriptionLines& Coil() const { return coil_; }
  void SetCoil(const geometry::DescriptionLines& coil);

 signals:
  // A design was opened: its description is the one Coil() holds now.
  void CoilOpened();

 private:
  FieldTexts WindowTexts() const;
  void SetWindowTexts(const FieldTexts& texts);
  // The spark gap's settings as the window's fields hold them.
  GapTexts WindowGapTexts() const;
  // The driven coil's settings as the window's fields hold them.
  DriveTexts WindowDriveTexts() const;
  // The fields now are the design file's at path.
  void Take(const QString& path);
  void ShowModified();
  void Remember(const QString& path);
  void Forget(const QString& path);
  void RebuildRecentMenu();
  void OpenRecent(const QString& path);
  // Open design: asks for a file, after the question about unsaved changes.
  void OpenChosen();

  TForm1& window_;
  QString path_;
  FieldTexts saved_;                    // the fields' texts as last opened or saved
  GapTexts saved_gap_{};                // the spark gap's settings as last opened or saved
  DriveTexts saved_drive_{};            // the driven coil's settings as last opened or saved
  std::vector<DesignLine> saved_coil_;  // the description's lines as last opened or saved
  // The coil's description the design file held, written back after the fields on a save.
  geometry::DescriptionLines coil_;
};

// The Save table button's command in the window: Save table, then a line with the table file's
// absolute path. The batch program's tables log neither line.
void WindowSaveTableClick();

}  // namespace quibrex
