#include "gui/measured_trace_qt.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <cfenv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/command.h"
#include "app/field_rules.h"
#include "app/field_warnings.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_format.h"
#include "app/platform.h"
#include "app/utf8_text.h"
#include "design/fit.h"
#include "gui/latin1_qt.h"
#include "gui/picture_canvas_qt.h"
#include "gui/startup_qt.h"
#include "gui/window_command_qt.h"
#include "results/measured_trace.h"
#include "results/plot.h"
#include "results/trace_preview.h"

namespace quibrex {

namespace {

// The system's file dialog for opening.
QString DialogOpenFile(QWidget* parent, const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

// The settings dialog's texts as last accepted, offered again by the next load.
struct SettingsTexts {
  // IL1: a capture of the primary current is what builders take
  TraceChannel channel = TraceChannel::IL1;
  QString scale = "1";
  QString offset = "0";
};
SettingsTexts last_texts;

// What the settings command reads and what it makes of it.
struct SettingsJob {
  TraceChannel channel = TraceChannel::IL1;
  std::string scale, offset;
  TraceSettings settings;
};

// A setting's text by the field rules; a power of ten read as infinity overflows as one just
// beyond the range does.
long double Setting(std::string_view text, std::string_view label, Unit unit,
                    std::string_view example) {
  const long double value = ParseQuantityField(text, label, unit, example);
  if (!std::isfinite(value)) std::feraiseexcept(FE_OVERFLOW);
  return checked(value);
}

// The dialog's texts read by the field rules: the scale a pure number with a prefix ("1m" for
// a file in mV or mA, "10" for a probe of 0.1 V per ampere), the offset a time ("2u", "2 us").
void ReadSettingsCommand(SettingsJob& settings_job) {
  TraceSettings settings;
  settings.channel = settings_job.channel;
  settings.scale = Setting(settings_job.scale, "Scale", Unit::kNone, kScaleExample);
  if (settings.scale == 0) throw CommandError("A scale of 0 would read every value as 0");
  settings.offset = Setting(settings_job.offset, "Time offset", Unit::kSecond, kOffsetExample);
  settings_job.settings = settings;
}

// What the dialog shows of the file before it is loaded: its text as the load reads it, or
// the reason it cannot be read, and the layout found in it.
struct TraceFileView {
  std::string name;  // for the messages
  std::string text;
  std::string unreadable;  // the reason the file cannot be read, empty when it was read
  CaptureLayout layout;
};

// The file read for the dialog, outside any command: a failure is only shown there, and the
// load command reads the file again and reports it.
TraceFileView ViewTraceFile(const QString& path, const std::string& name) {
  FpuFlagsKept keep;
  TraceFileView view;
  view.name = name;
  QFile file(path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    view.unreadable = "Cannot read " + name + ": " + Latin1Bytes(file.errorString());
    return view;
  }
  view.text = Latin1FromTextFile(std::string_view(bytes.constData(), size_t(bytes.size())));
  view.layout = FindCaptureLayout(view.text, name);
  return view;
}

// The preview's size in pixels.
constexpr int kPreviewWidth = 360, kPreviewHeight = 120;
// Rows of samples the dialog lists.
constexpr size_t kRowsShown = 5;

// A value of the first rows: with a prefix and the unit the file gives, or in the exponent
// form when it gives none.
std::string RowValueText(long double v, const char* unit) {
  if (unit[0] != '\0') return PrefixedText(v, unit, 6);
  return std::string(TrimmedSpaces(RealText(v, 14, -1)));
}

// The dialog's texts of what the layout found: the columns, the samples' place and units.
QString ColumnsText(const CaptureLayout& layout) {
  std::string text = layout.time.name.empty() ? "time" : QuotedText(layout.time.name) + " (time)";
  if (layout.sequence) text += " = Start + n\xB7Increment";
  for (const CaptureColumn& column : layout.values) text += ", " + ColumnText(column);
  return Latin1(text);
}

// The trace's settings: quantity, scale and time offset, with OK and Cancel, and what the file
// holds: its columns with the choice of one when there are several, the first rows as read
// and a preview of the trace. OK reads the texts by the field rules; a text they refuse shows
// the error box and the dialog stays open.
class TraceDialog final : public QDialog {
 public:
  TraceDialog(QWidget* parent, const QString& file_name, TraceFileView view)
      : QDialog(parent), view_(std::move(view)) {
    setObjectName("TraceDialog");
    setWindowTitle("Measured trace");
    setModal(true);
    ApplyFormLook(*this);
    auto* form = new QFormLayout(this);
    auto* file = new QLabel(file_name, this);
    file->setObjectName("TraceFile");
    form->addRow("File:", file);
    AddFileRows(form);
    channel_ = new QComboBox(this);
    channel_->setObjectName("TraceChannel");
    channel_->setFixedWidth(121);
    for (const TraceChannel channel : kTraceChannels)
      channel_->addItem(Latin1(TraceChannelName(channel)));
    channel_->setCurrentIndex(OutputIndex(last_texts.channel) - 1);
    form->addRow("Quantity:", channel_);
    scale_ = AddField(form, "TraceScale", "Scale:", last_texts.scale, &scale_unit_);
    scale_unit_->setObjectName("TraceScaleUnit");
    QLabel* offset_unit = nullptr;
    const std::optional<long double>& trigger = view_.layout.trigger;
    offset_ = AddField(form, "TraceOffset",
                       "Time offset:", trigger ? Latin1(CompactText(*trigger)) : last_texts.offset,
                       &offset_unit);
    offset_unit->setObjectName("TraceOffsetUnit");
    offset_unit->setText(trigger ? Latin1("s, the file's time of the trigger (the header's " +
                                          view_.layout.trigger_label + ")")
                                 : QString("s, the file's time of the trigger"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("TraceButtons");
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(channel_, &QComboBox::currentIndexChanged, this, [this] { ShowScaleUnit(); });
    ShowColumn();
  }

  // The settings read when the dialog was accepted.
  const TraceSettings& settings() const { return settings_; }
  // The value column chosen, as its number in the file; empty for a file without one.
  const std::string& column() const { return column_choice_; }

  void accept() override {
    SettingsJob settings_job;
    settings_job.channel = kTraceChannels[channel_->currentIndex()];
    settings_job.scale = FieldBytes(scale_->text());
    settings_job.offset = FieldBytes(offset_->text());
    if (!RunCommand([&settings_job] { ReadSettingsCommand(settings_job); })) return;
    settings_ = settings_job.settings;
    last_texts = {settings_.channel, scale_->text(), last_texts.offset};
    // A header's trigger is the file's own: the next file is offered the offset typed last.
    if (!view_.layout.trigger) last_texts.offset = offset_->text();
    const CaptureColumn* chosen = ChosenColumn();
    column_choice_ = chosen != nullptr ? ColumnNumberChoice(*chosen) : "";
    QDialog::accept();
  }

 private:
  // The rows of what the file holds: the layout found (or why none), the value column to
  // load, the first rows as read and the preview.
  void AddFileRows(QFormLayout* form) {
    found_ = new QLabel(this);
    found_->setObjectName("TraceLayout");
    found_->setWordWrap(true);
    form->addRow("Columns:", found_);
    column_ = new QComboBox(this);
    column_->setObjectName("TraceColumn");
    for (const CaptureColumn& column : view_.layout.values)
      column_->addItem(Latin1(ColumnText(column)));
    column_->setEnabled(view_.layout.values.size() > 1);
    form->addRow("Value column:", column_);
    rows_ = new QLabel(this);
    rows_->setObjectName("TraceRows");
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::TypeWriter);
    rows_->setFont(fixed);
    rows_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow("First rows:", rows_);
    preview_ = new QLabel(this);
    preview_->setObjectName("TracePreview");
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    form->addRow("Preview:", preview_);
    connect(column_, &QComboBox::currentIndexChanged, this, [this] { ShowColumn(); });
  }

  const CaptureColumn* ChosenColumn() const {
    const int index = column_->currentIndex();
    return index >= 0 && size_t(index) < view_.layout.values.size()
               ? &view_.layout.values[size_t(index)]
               : nullptr;
  }

  // The chosen column read with scale 1 and no offset, as a voltage when its unit is one: its
  // rows, its preview, its unit.
  void ShowColumn() {
    const CaptureColumn* chosen = ChosenColumn();
    TraceLoad load;
    {
      FpuFlagsKept keep;
      if (view_.unreadable.empty()) {
        TraceSettings shown;
        if (chosen != nullptr && std::string_view(chosen->unit_symbol) == "V")
          shown.channel = TraceChannel::VC1;
        load = ReadCapture(view_.text, view_.name, view_.layout, shown,
                           chosen != nullptr ? ColumnNumberChoice(*chosen) : "");
      } else {
        load.error = view_.unreadable;
      }
    }
    found_->setText(load.ok || view_.layout.data_line != 0 ? ColumnsText(view_.layout) : QString());
    if (!load.ok)
      found_->setText(found_->text() + (found_->text().isEmpty() ? "" : "\n") + Latin1(load.error));
    const char* unit = chosen != nullptr ? chosen->unit_symbol : "";
    std::string rows;
    for (size_t k = 0; load.ok && k < load.trace.t.size() && k < kRowsShown; ++k) {
      if (k > 0) rows += "\n";
      rows += PrefixedText(load.trace.t[k], "s", 6) + "   " + RowValueText(load.trace.v[k], unit);
    }
    rows_->setText(Latin1(rows));
    DrawPreview(load);
    value_unit_ = chosen != nullptr ? chosen->unit : "";
    value_power_ = chosen != nullptr ? chosen->unit_power : 0;
    value_symbol_ = unit;
    ShowScaleUnit();
  }

  // The trace drawn by the plot's canvas calls into the preview's picture.
  void DrawPreview(const TraceLoad& load) {
    FpuFlagsKept keep;
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      PictureCanvas canvas(painter, image.size(), PictureFont());
      if (load.ok) {
        DrawTracePreview(canvas, load.trace.t, load.trace.v);
      } else {
        DrawTracePreview(canvas, {}, {});
      }
      canvas.Finish();
    }
    preview_->setPixmap(QPixmap::fromImage(image));
  }

  // The scale turns the file's values into volts for a voltage, amperes for a current; a file
  // whose unit has a prefix is read in its unit's base first.
  void ShowScaleUnit() {
    std::string text = TraceUnit(kTraceChannels[channel_->currentIndex()]);
    if (value_symbol_[0] == '\0') {
      text += " per unit of the file";
    } else {
      text += " per ";
      text += value_symbol_;
      text += " of the file";
      if (value_power_ != 0)
        text += ", its " + QuotedText(value_unit_) + " read as " + value_symbol_;
    }
    scale_unit_->setText(Latin1(text));
  }

  // A line edit with the unit's label behind it, as a row of the form.
  QLineEdit* AddField(QFormLayout* form, const char* name, const QString& caption,
                      const QString& text, QLabel** unit) {
    auto* row = new QHBoxLayout();
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    edit->setFixedWidth(121);  // as wide as the main window's fields
    *unit = new QLabel(this);
    row->addWidget(edit);
    row->addWidget(*unit);
    form->addRow(caption, row);
    return edit;
  }

  TraceFileView view_;
  QComboBox* channel_ = nullptr;
  QComboBox* column_ = nullptr;
  QLineEdit* scale_ = nullptr;
  QLineEdit* offset_ = nullptr;
  QLabel* scale_unit_ = nullptr;
  QLabel* found_ = nullptr;
  QLabel* rows_ = nullptr;
  QLabel* preview_ = nullptr;
  std::string value_unit_;
  int32_t value_power_ = 0;
  const char* value_symbol_ = "";
  TraceSettings settings_;
  std::string column_choice_;
};

// The file the load command reads: its path, its name for the log and the messages, and the
// settings the dialog accepted.
struct LoadJob {
  QString path;
  std::string name;
  TraceSettings settings;
  std::string column;
};

// The file's whole text; a file that cannot be read ends the command naming it.
QByteArray TraceFileBytes(const LoadJob& load_job) {
  FpuFlagsKept keep;
  QFile file(load_job.path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw CommandError("Cannot read " + load_job.name + ": " + Latin1Bytes(file.errorString()));
  return bytes;
}

// Reads and parses the chosen file; a good trace replaces the one loaded, is logged, and the
// plot is drawn again with it. A bad one ends the command with the parser's message.
void LoadTraceCommand(const LoadJob& load_job) {
  const QByteArray bytes = TraceFileBytes(load_job);
  TraceLoad load = ParseMeasuredTrace(Latin1FromTextFile(bytes.toStdString()), load_job.name,
                                      load_job.settings, load_job.column);
  if (!load.ok) throw CommandError(load.error);
  const std::string line = MeasuredTraceLine(load);
  SetMeasuredTrace(std::move(load.trace));
  Log(line);
  ThePlatform().RequestRepaint();
}

}  // namespace

OpenFileChooser ChooseOpenFile = &DialogOpenFile;

void LoadMeasuredTrace(QWidget* parent) {
  if (RunningCommands() > 0) return;
  const QString path = ChooseOpenFile(parent, "Load measured trace",
                                      "Traces (*.csv *.txt *.dat *.tsv);;All files (*)");
  if (path.isEmpty()) return;
  const QString name = QFileInfo(path).fileName();
  TraceDialog dialog(parent, name, ViewTraceFile(path, Latin1Bytes(name)));
  if (dialog.exec() != QDialog::Accepted) return;
  const LoadJob load_job = {path, Latin1Bytes(name), dialog.settings(), dialog.column()};
  RunWindowCommand([&load_job] { LoadTraceCommand(load_job); });
}

void DropMeasuredTrace() {
  if (RunningCommands() > 0 || TheMeasuredTrace() == nullptr) return;
  RemoveMeasuredTrace();
  ResumeRepaints();
  ThePlatform().RequestRepaint();
}

void FitSelectedElements() {
  if (RunningCommands() > 0 || TheMeasuredTrace() == nullptr) return;
  RunWindowCommand([] {
    LogFieldWarnings();  // the fit starts from the fields, as a Plot does
    FitToMeasurement();
  });
}

}  // namespace quibrex
