// The undo history of the main window's fields: each edit the user finishes and each change a
// window command makes to the fields is one step, kept as the fields' texts before and after:
// the seventeen entry fields and the spark gap's settings.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <array>
#include <functional>
#include <vector>

#include "app/platform.h"

namespace quibrex {

class FieldHistory final : public QObject {
  Q_OBJECT

 public:
  using Texts = std::vector<QString>;

  // The history of these fields; restored runs after an undo or a redo has set their texts.
  FieldHistory(std::vector<QLineEdit*> fields, std::function<void()> restored, QObject* parent);
  QUndoStack* stack() const { return stack_; }
  // The fields' texts as they stand.
  Texts Snapshot() const;
  // Records the texts changed since the last step, if any, as one step named name.
  void RecordChanges(const QString& name);
  // Runs change, and records what it and the edits before it did to the fields as one step
  // each. A change inside another records nothing of its own: the outer one records it all.
  void Record(const QString& name, const std::function<void()>& change);
  // Undo and Redo of the menu: an edit typed but not yet finished is a step of its own first.
  // Nothing while a change is being recorded or a window command runs.
  void Undo();
  void Redo();
  // Whether Undo would change the fields: a step to undo, or an edit not yet recorded.
  bool CanUndo() const;
  bool CanRedo() const;

 private:
  friend class FieldStep;
  // Sets the fields to texts, those that differ only, and takes them as the recorded state.
  void Restore(const Texts& texts);

  std::vector<QLineEdit*> fields_;
  std::function<void()> restored_;
  QUndoStack* stack_;
  Texts recorded_;  // the texts after the last step
  int depth_ = 0;   // changes being recorded now
};

// Runs change as one undo step of Form1's fields, named name in the stack, for code that
// changes them outside a window command (the plot area's zoom, a design read from a file);
// change alone without Form1. Window commands are recorded so by RunWindowCommand.
void RecordFieldChange(const std::function<void()>& change,
                       const QString& name = QStringLiteral("Change"));

}  // namespace quibrex
