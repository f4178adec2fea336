// A platform that passes every call to a HeadlessPlatform and notes the order of field writes.
#pragma once

#include <string>
#include <vector>

#include "app/headless_platform.h"

namespace quibrex {

class EditOrderPlatform final : public Platform {
 public:
  explicit EditOrderPlatform(HeadlessPlatform& inner) : inner_(inner) {}

  std::string EditText(Edit edit) const override { return inner_.EditText(edit); }
  void SetEditText(Edit edit, const std::string& text) override {
    written.push_back(edit);
    inner_.SetEditText(edit, text);
  }
  bool ListSelected(int index) const override { return inner_.ListSelected(index); }
  std::string ListItem(int index) const override { return inner_.ListItem(index); }
  int RadioIndex() const override { return inner_.RadioIndex(); }
  bool UpdateChecked() const override { return inner_.UpdateChecked(); }
  void SetButtonEnabled(Button button, bool enabled) override {
    inner_.SetButtonEnabled(button, enabled);
  }
  Canvas& PlotCanvas() override { return inner_.PlotCanvas(); }
  void AppendLog(const std::string& line) override { inner_.AppendLog(line); }
  void ProcessPendingEvents() override { inner_.ProcessPendingEvents(); }
  void RequestRepaint() override { inner_.RequestRepaint(); }
  void ShowDesignDialog() override { inner_.ShowDesignDialog(); }
  void HideDesignDialog() override { inner_.HideDesignDialog(); }
  void ReportError(const std::string& message) override { inner_.ReportError(message); }
  TextFile& TableFile() override { return inner_.TableFile(); }

  std::vector<Edit> written;  // every field written, in order

 private:
  HeadlessPlatform& inner_;
};

}  // namespace quibrex
