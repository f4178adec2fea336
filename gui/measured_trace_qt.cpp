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
#include <cfenv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "app/command.h"
#include "app/field_rules.h"
#include "app/fpu.h"
#include "app/log.h"
#include "app/number_format.h"
#include "app/platform.h"
#include "app/utf8_text.h"
#include "design/fit.h"
#include "gui/latin1_qt.h"
#include "gui/startup_qt.h"
#include "gui/window_command_qt.h"
#include "results/measured_trace.h"
#include "results/plot.h"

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
long double Setting(std::string_view text, std::string_view label, Unit unit) {
  const long double value = ParseQuantityField(text, label, unit);
  if (!std::isfinite(value)) std::feraiseexcept(FE_OVERFLOW);
  return checked(value);
}

// The dialog's texts read by the field rules: the scale a pure number with a prefix ("1m" for
// a file in mV or mA, "10" for a probe of 0.1 V per ampere), the offset a time ("2u", "2 us").
void ReadSettingsCommand(SettingsJob& settings_job) {
  TraceSettings settings;
  settings.channel = settings_job.channel;
  settings.scale = Setting(settings_job.scale, "Scale", Unit::kNone);
  if (settings.scale == 0) throw CommandError("A scale of 0 would read every value as 0");
  settings.offset = Setting(settings_job.offset, "Time offset", Unit::kSecond);
  settings_job.settings = settings;
}

// The trace's settings: quantity, scale and time offset, with OK and Cancel. OK reads the
// texts by the field rules; a text they refuse shows the error box and the dialog stays open.
class TraceDialog final : public QDialog {
 public:
  TraceDialog(QWidget* parent, const QString& file_name) : QDialog(parent) {
    setObjectName("TraceDialog");
    setWindowTitle("Measured trace");
    setModal(true);
    ApplyFormLook(*this);
    auto* form = new QFormLayout(this);
    auto* file = new QLabel(file_name, this);
    file->setObjectName("TraceFile");
    form->addRow("File:", file);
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
    offset_ = AddField(form, "TraceOffset", "Time offset:", last_texts.offset, &offset_unit);
    offset_unit->setText("s, the file's time of the trigger");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("TraceButtons");
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(channel_, &QComboBox::currentIndexChanged, this, [this] { ShowScaleUnit(); });
    ShowScaleUnit();
  }

  // The settings read when the dialog was accepted.
  const TraceSettings& settings() const { return settings_; }

  void accept() override {
    SettingsJob settings_job;
    settings_job.channel = kTraceChannels[channel_->currentIndex()];
    settings_job.scale = FieldBytes(scale_->text());
    settings_job.offset = FieldBytes(offset_->text());
    if (!RunCommand([&settings_job] { ReadSettingsCommand(settings_job); })) return;
    settings_ = settings_job.settings;
    last_texts = {settings_.channel, scale_->text(), offset_->text()};
    QDialog::accept();
  }

 private:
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

  // The scale turns the file's values into volts for a voltage, amperes for a current.
  void ShowScaleUnit() {
    scale_unit_->setText(QString(TraceUnit(kTraceChannels[channel_->currentIndex()])) +
                         " per unit of the file");
  }

  QComboBox* channel_ = nullptr;
  QLineEdit* scale_ = nullptr;
  QLineEdit* offset_ = nullptr;
  QLabel* scale_unit_ = nullptr;
  TraceSettings settings_;
};

// The file the load command reads: its path, its name for the log and the messages, and the
// settings the dialog accepted.
struct LoadJob {
  QString path;
  std::string name;
  TraceSettings settings;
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
  TraceLoad load =
      ParseMeasuredTrace(Latin1FromTextFile(bytes.toStdString()), load_job.name, load_job.settings);
  if (!load.ok) throw CommandError(load.error);
  const int64_t points = int64_t(load.trace.t.size());
  SetMeasuredTrace(std::move(load.trace));
  Log("Measured trace: " + load_job.name + ", " + IntText(points) + " points of " +
      std::string(TraceChannelName(load_job.settings.channel)));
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
  TraceDialog dialog(parent, name);
  if (dialog.exec() != QDialog::Accepted) return;
  const LoadJob load_job = {path, Latin1Bytes(name), dialog.settings()};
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
  RunWindowCommand(&FitToMeasurement);
}

}  // namespace quibrex
