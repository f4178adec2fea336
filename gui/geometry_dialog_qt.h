// The geometry dialog "Coil Geometry": the coil's description in groups (Secondary, Topload,
// Primary, Losses), its side view drawn to scale as the values change, the elements it gives
// with f1, f2 and the detuning, the tap searches, and "Apply to the circuit".
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "geometry/coil_elements.h"
#include "geometry/description_lines.h"

namespace quibrex {

class CoilView;

// Asks for the mode k:l of "Tap for mode k:l…", starting from k and l: false when cancelled.
// A small dialog by default; tests put their own answer here.
using ModeQuestion = bool (*)(QWidget* parent, int& k, int& l);
extern ModeQuestion AskMode;

class GeometryDialog final : public QWidget {
  Q_OBJECT

 public:
  GeometryDialog();

  // One control per key of the description, by its place in the list of keys: a field named
  // as the key, or for a key with choices a box of them (the other is null).
  std::vector<QLineEdit*> edits;
  std::vector<QComboBox*> choices;
  CoilView* View = nullptr;
  QLabel* ElementsLabel = nullptr;        // the elements, f1, f2 and the detuning, a line each
  QLabel* MessageLabel = nullptr;         // what is refused or missing, or a tap search's result
  QPushButton* BtuneTap = nullptr;        // "Tune the tap to the secondary"
  QPushButton* BmodeTap = nullptr;        // "Tap for mode k:l…"
  QPushButton* BapplyGeometry = nullptr;  // "Apply to the circuit"
  QPushButton* Bclose = nullptr;

  // Shows the description lines hold, as the design file gave them.
  void Load(const geometry::DescriptionLines& lines);
  // The description as its fields read now: each key whose text reads, with that text.
  const geometry::DescriptionLines& Lines() const { return lines_; }
  // The elements of the description with the main window's C1, when it is complete.
  const std::optional<geometry::CoilElements>& Elements() const { return elements_; }
  // Reads the fields, draws the view and computes the elements again.
  void Recompute();

 signals:
  // The user changed the description (a field, a choice or a tap search).
  void DescriptionEdited();

 private:
  QWidget* AddGroups();
  QWidget* AddButtons();
  void AddShortcuts();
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
  void SetTap(long double tap);

  geometry::DescriptionLines lines_;
  std::optional<geometry::CoilElements> elements_;
  std::string tap_line_;  // the last tap search's line for the log, until the next edit
  bool loading_ = false;
};

// The geometry dialog, made with the main window.
extern GeometryDialog* FormGeometry;

// "Geometry…": shows the geometry dialog with the design's description, or brings it to the
// front.
void ShowGeometryDialog();

}  // namespace quibrex
