// Heap accounting for tests: the program that links this replaces the global operator new and
// delete, and records every allocation and release between Start and Stop.
#pragma once

#include <cstddef>

namespace quibrex::alloc {

struct Event {
  bool allocation;  // true for new, false for delete
  const void* block;
  size_t bytes;  // requested size of an allocation; 0 for a release
};

// Clears the record and starts recording.
void Start();
// Stops recording; the record stays readable.
void Stop();

size_t EventCount();  // events recorded (at most kCapacity; later ones are only counted)
const Event& EventAt(size_t index);
size_t Allocations();
size_t Releases();

inline constexpr size_t kCapacity = 4096;

}  // namespace quibrex::alloc
