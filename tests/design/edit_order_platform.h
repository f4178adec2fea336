// A platform that passes every call to a HeadlessPlatform and notes the order of field writes.
#pragma once

#include <string>
#include <vector>

#include "app/forwarding_platform.h"
#include "app/headless_platform.h"

namespace quibrex {

class EditOrderPlatform final : public ForwardingPlatform {
 public:
  explicit EditOrderPlatform(HeadlessPlatform& inner) : ForwardingPlatform(inner) {}

  void SetEditText(Edit edit, const std::string& text) override {
    written.push_back(edit);
    ForwardingPlatform::SetEditText(edit, text);
  }

  std::vector<Edit> written;  // every field written, in order
};

}  // namespace quibrex
