#include "app/elements.h"

namespace quibrex {

ElementValues CurrentElementValues() {
  ElementValues values{};
  for (int i = 0; i < kElementCount; ++i) values[i] = *kElements[i].value;
  return values;
}

void StoreElementValues(const ElementValues& values) {
  for (int i = 0; i < kElementCount; ++i) *kElements[i].value = values[i];
}

}  // namespace quibrex
