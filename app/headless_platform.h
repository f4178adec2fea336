// A platform without a window: fields, list, group and log are plain data, the canvas records
// its calls, and error reports are collected. Tests run whole commands on it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/drive_fields.h"
#include "app/elements.h"
#include "app/gap_fields.h"
#include "app/platform.h"
#include "app/text_file.h"

namespace quibrex {

struct DrawCall {
  enum class Op {
    PenColor,
    PenWidth,
    PenStyle,
    BrushColor,
    FontColor,
    Rectangle,
    MoveTo,
    LineTo,
    Arc,
    TextOut
  };
  Op op;
  std::array<int, 8> args{};  // coordinates, width or style, as the operation takes them
  uint32_t color = 0;         // for the colour operations
  std::string text;           // for TextOut
  // The clip rectangle the call was drawn under (x1, y1, x2, y2 as SetClip takes them), or
  // none: the canvas records the clip with each call instead of as calls of its own.
  bool clipped = false;
  std::array<int, 4> clip{};
};

class RecordingCanvas final : public Canvas {
 public:
  int Width() const override { return width; }
  int Height() const override { return height; }
  void SetPenColor(uint32_t color) override;
  void SetPenWidth(int pen_width) override;
  void SetPenStyle(PenStyle style) override;
  void SetBrushColor(uint32_t color) override;
  void SetFontColor(uint32_t color) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void TextOut(int x, int y, std::string_view text) override;
  // Fixed metrics: 6 pixels a character, 13 pixels high.
  int TextWidth(std::string_view text) const override;
  int TextHeight(std::string_view text) const override;
  void SetClip(int x1, int y1, int x2, int y2) override;
  void ClearClip() override { clipped_ = false; }

  int width = 729;
  int height = 329;
  bool recording = true;  // off for long runs whose drawing is not inspected
  std::vector<DrawCall> calls;

 private:
  void Record(DrawCall call);

  bool clipped_ = false;
  std::array<int, 4> clip_{};
};

class HeadlessPlatform final : public Platform {
 public:
  // The main window as start-up leaves it: default texts, the initial log, nothing selected
  // in the list, "Maximum voltage" in the group, Update ticked, Stop disabled.
  HeadlessPlatform();

  std::string EditText(Edit edit) const override;
  void SetEditText(Edit edit, const std::string& text) override;
  bool ListSelected(int index) const override;
  std::string ListItem(int index) const override;
  int RadioIndex() const override { return radio_index; }
  bool UpdateChecked() const override { return update_checked; }
  void SetButtonEnabled(Button button, bool enabled) override;
  Canvas& PlotCanvas() override { return canvas; }
  void AppendLog(const std::string& line) override;
  void ProcessPendingEvents() override;
  void RequestRepaint() override { ++repaint_requests; }
  void ShowDesignDialog() override;
  void HideDesignDialog() override { dialog_visible = false; }
  void ReportError(const std::string& message) override { errors.push_back(message); }
  TextFile& TableFile() override { return file != nullptr ? *file : posix_file_; }
  // The test's clock: still at 0 unless the test drives it, so that no run sees time pass.
  int64_t MonotonicMs() override { return clock ? clock() : 0; }
  void ShowSearchProgress(int64_t tries, int64_t accepted) override {
    progress.push_back({tries, accepted});
    progress_shown = true;
  }
  void ShowSearchBest(long double vc2) override { search_best.push_back(vc2); }
  void EndSearchProgress() override { progress_shown = false; }
  void ShowFitProgress(int64_t iterations, long double rms) override {
    fit_progress.push_back({iterations, rms});
    progress_shown = true;
  }

  std::string GapText(GapField field) const override {
    return gap_texts[static_cast<size_t>(field)];
  }
  void SetGapText(GapField field, const std::string& text) override {
    gap_texts[static_cast<size_t>(field)] = text;
  }
  std::string DriveText(DriveField field) const override {
    return drive_texts[static_cast<size_t>(field)];
  }
  void SetDriveText(DriveField field, const std::string& text) override {
    drive_texts[static_cast<size_t>(field)] = text;
  }

  bool ButtonEnabled(Button button) const { return enabled[static_cast<int>(button)]; }
  // Log lines added after the initial text.
  std::vector<std::string> NewLogLines() const;

  std::array<std::string, kEditCount> edits;
  GapTexts gap_texts = DefaultGapTexts();        // the spark gap's settings, by GapField
  DriveTexts drive_texts = DefaultDriveTexts();  // the driven coil's settings, by DriveField
  ElementSet selected{};
  int radio_index = 0;
  bool update_checked = true;
  std::array<bool, 6> enabled{};
  std::vector<std::string> log;  // every line shown, the initial ones first
  std::vector<std::string> errors;
  RecordingCanvas canvas;
  int repaint_requests = 0;
  bool dialog_visible = false;
  int dialog_shows = 0;
  int process_events_calls = 0;
  std::function<void()> on_process_events;  // what the "user" does while events are processed
  TextFile* file = nullptr;                 // replaces the real file writer when set
  std::function<int64_t()> clock;           // the milliseconds MonotonicMs returns, when set
  struct Progress {
    int64_t tries, accepted;
  };
  std::vector<Progress> progress;        // each progress a search has shown, in order
  std::vector<long double> search_best;  // each best VC2 a search has given, in order
  struct FitProgress {
    int64_t iterations;
    long double rms;
  };
  std::vector<FitProgress> fit_progress;  // each progress a fit has shown, in order
  bool progress_shown = false;            // a search's or a fit's progress is in the title now

 private:
  PosixTextFile posix_file_;
};

}  // namespace quibrex
