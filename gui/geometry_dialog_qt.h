// The geometry dialog "Coil Geometry": the coil's description in groups (Secondary, Topload,
// Primary, Losses), its side view drawn to scale as the values change, the elements it gives
// with f1, f2 and the detuning, the tap searches, and "Apply to the circuit".
#pragma once

#include <QComboBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/coil_elements.h"
#include "geometry/computation.h"
#include "geometry/description_lines.h"

namespace quibrex {

class CoilView;
class ModeProfile;

// Asks for the mode k:l of "Tap for mode k:l…", starting from k and l: false when cancelled.
// A small dialog by default; tests put their own answer here.
using ModeQuestion = bool (*)(QWidget* parent, int& k, int& l);
extern ModeQuestion AskMode;

class GeometryDialog final : public QWidget {
  Q_OBJECT

 public:
  GeometryDialog();
  // Abandons a running computation and waits for its thread to let it go.
  ~GeometryDialog() override;

  // One control per key of the description, by its place in the list of keys: a field named
  // as the key, or for a key with choices a box of them (the other is null).
  std::vector<QLineEdit*> edits;
  std::vector<QComboBox*> choices;
  CoilView* View = nullptr;
  ModeProfile* Profile = nullptr;   // the first mode along the winding, with the field solution
  QLabel* ElementsLabel = nullptr;  // the elements, f1, f2 and the detuning, a line each
  QLabel* MessageLabel = nullptr;   // what is refused or missing, or a tap search's result
  QPushButton* BtuneTap = nullptr;  // "Tune the tap to the secondary"
  QPushButton* BmodeTap = nullptr;  // "Tap for mode k:l…"
  QPushButton* BapplyGeometry = nullptr;  // "Apply to the circuit"
  QPushButton* Bclose = nullptr;

  // Shows the description lines hold, as the design file gave them; computed at once when the
  // dialog is shown, else when it is next shown.
  void Load(const geometry::DescriptionLines& lines);
  // The description as its fields stand now: each key given, with its text as typed; one
  // whose text does not read with its refusal, its value left out of the coil.
  const geometry::DescriptionLines& Lines() const { return lines_; }
  // The elements of the description with the main window's C1, once computed for the fields
  // as they stand; none while they do not read or are being computed.
  const std::optional<geometry::CoilElements>& Elements() const { return elements_; }
  // Reads the fields and draws the view, then computes the elements again away from the
  // window's thread: until they are ready the last ones stay shown. A change made meanwhile
  // abandons the running computation (it reads its cancel flag between its stages and while it
  // fills the field's matrix), and the latest inputs are computed once it has let go, the ones
  // between skipped. Hiding the dialog abandons it too, and computes nothing until shown.
  void Recompute();
  // Whether elements are being computed, or wait to be.
  bool Computing() const { return running_; }

  // What a computation gives: the elements, or why there are none.
  struct Outcome {
    std::optional<geometry::CoilElements> elements;
    std::string message;
    std::string key;  // the key a refusal of the whole description names, else ""
    bool abandoned = false;  // cancelled before it ended: nothing to show
  };

 signals:
  // The user changed the description (a field, a choice or a tap search).
  void DescriptionEdited();

 private:
  QWidget* AddGroups();
  QWidget* AddButtons();
  // A key's text as its control holds it ("" for a field left empty).
  QString KeyText(int index) const;
  void SetKeyText(int index, const QString& text);
  void UserEdited();
  // The main window's C1 in F, or a message when it does not read.
  std::optional<long double> CircuitC1(std::string& message) const;
  void TuneTap();
  void ModeTap();
  void ApplyToCircuit();
  void ShowMessage(const QString& text, bool refused);
  // Marks the control of the key named (any case) as refused; nothing for a name that is none.
  void MarkRefused(const std::string& key);
  void SetTap(long double tap);
  // Starts the computation of the latest inputs, or leaves them for when the running one ends.
  void StartComputing();
  void ComputationEnded();
  void ShowOutcome(const Outcome& outcome);
  void ShowElements(const geometry::CoilElements& e);
  // Sets the running computation's cancel flag, when one runs.
  void AbandonComputation();
  void hideEvent(QHideEvent* event) override;

  geometry::DescriptionLines lines_;
  std::optional<geometry::CoilElements> elements_;
  std::string tap_line_;  // the last tap search's line for the log, until the next edit
  bool loading_ = false;
  // The computation away from the window's thread, and the inputs of the next one.
  QFutureWatcher<Outcome>* watcher_ = nullptr;
  bool running_ = false;
  bool waiting_ = false;  // inputs changed while a computation ran
  // The running computation's cancel flag, shared with its thread.
  std::shared_ptr<geometry::CancelFlag> cancel_;
  // Each reading of the fields counts one up; a computation's outcome is taken only when it
  // was started for the last one.
  int64_t inputs_ = 0;
  int64_t running_inputs_ = 0;
  geometry::CoilDescription next_coil_{};
  long double next_c1_ = 0;
  QString refused_;  // the first refused key's message of the fields as they stand
};

// The geometry dialog, made with the main window.
extern GeometryDialog* FormGeometry;

// "Geometry…": shows the geometry dialog with the design's description and computes it, or
// brings it to the front.
void ShowGeometryDialog();

}  // namespace quibrex
