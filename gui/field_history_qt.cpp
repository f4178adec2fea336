#include "gui/field_history_qt.h"

#include <QUndoCommand>

#include "app/fpu.h"
#include "gui/main_window_qt.h"
#include "gui/window_command_qt.h"

namespace quibrex {

// One step: the fields' texts before and after it. Pushed once the change has happened, so its
// first redo, which the stack runs on the push, leaves the fields as they are.
class FieldStep final : public QUndoCommand {
 public:
  FieldStep(FieldHistory& history, const QString& name, FieldHistory::Texts before,
            FieldHistory::Texts after)
      : QUndoCommand(name),
        history_(history),
        before_(std::move(before)),
        after_(std::move(after)) {}
  void undo() override { history_.Restore(before_); }
  void redo() override {
    if (pushed_) history_.Restore(after_);
    pushed_ = true;
  }

 private:
  FieldHistory& history_;
  FieldHistory::Texts before_, after_;
  bool pushed_ = false;
};

FieldHistory::FieldHistory(std::vector<QLineEdit*> fields, std::function<void()> restored,
                           QObject* parent)
    : QObject(parent),
      fields_(std::move(fields)),
      restored_(std::move(restored)),
      stack_(new QUndoStack(this)) {
  stack_->setObjectName("FieldUndoStack");
  recorded_ = Snapshot();
}

FieldHistory::Texts FieldHistory::Snapshot() const {
  Texts texts;
  texts.reserve(fields_.size());
  for (const QLineEdit* field : fields_) texts.push_back(field->text());
  return texts;
}

void FieldHistory::RecordChanges(const QString& name) {
  if (depth_ > 0) return;
  FpuFlagsKept keep;
  Texts now = Snapshot();
  if (now == recorded_) return;
  Texts before = recorded_;
  recorded_ = now;
  stack_->push(new FieldStep(*this, name, std::move(before), std::move(now)));
}

void FieldHistory::Record(const QString& name, const std::function<void()>& change) {
  RecordChanges(QStringLiteral("Edit"));
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  };
  {
    const Depth inside(depth_);
    change();
  }
  RecordChanges(name);
}

void FieldHistory::Undo() {
  if (depth_ > 0 || RunningCommands() > 0) return;
  RecordChanges(QStringLiteral("Edit"));
  FpuFlagsKept keep;
  stack_->undo();
}

void FieldHistory::Redo() {
  if (depth_ > 0 || RunningCommands() > 0) return;
  FpuFlagsKept keep;
  // An edit typed since the last step ends the redo: it becomes the newest step itself.
  RecordChanges(QStringLiteral("Edit"));
  stack_->redo();
}

bool FieldHistory::CanUndo() const {
  return stack_->canUndo() || Snapshot() != recorded_;
}

bool FieldHistory::CanRedo() const {
  return stack_->canRedo() && Snapshot() == recorded_;
}

void FieldHistory::Restore(const Texts& texts) {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i]->text() != texts[i]) fields_[i]->setText(texts[i]);
  }
  recorded_ = texts;
  if (restored_) restored_();
}

void RecordFieldChange(const std::function<void()>& change, const QString& name) {
  if (Form1 == nullptr || Form1->History == nullptr) return change();
  Form1->History->Record(name, change);
}

}  // namespace quibrex
